/*
 * Keeps the quick access lists by key together with the one pop-up, and stores the pop-up's delay
 * in a local settings group that init reads and setDelay writes. Each key takes one list, and
 * every registered list is deleted with the manager. The pop-up is made in init, and the manager
 * forgets it once it is destroyed elsewhere.
 */
#include "QQuickAccessManager.h"

#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "PluginManagerInterface.h"
#include "QQuickAccessDialog.h"
#include "QuickAccessItemInterface.h"
#include "SettingsManagerInterface.h"

#include <memory>

namespace {

const char* const kQuickAccessManagerGroup = "quickAccessDialog";
const char* const kDelayKey = "delay";

// Opens the settings group anew on each call; the result is released when the returned pointer
// goes, and is null without a settings manager.
std::unique_ptr<LocalSettingsInterface> dialogSettings(KovInterface* root)
{
    SettingsManagerInterface* settings = root ? root->settingsManager() : nullptr;
    return std::unique_ptr<LocalSettingsInterface>(
        settings ? settings->localSettings(kQuickAccessManagerGroup) : nullptr);
}

} // namespace

QQuickAccessManager::QQuickAccessManager(QObject* parent, KovInterface* root)
    : QObject(parent)
    , m_root(root)
{
}

QQuickAccessManager::~QQuickAccessManager()
{
    delete m_dialog;
    qDeleteAll(m_items);
}

void QQuickAccessManager::init()
{
    if (!m_dialog) {
        m_dialog = new QQuickAccessDialog(this, m_root, nullptr, Qt::WindowFlags());
        // Without this link, the destructor would delete a pop-up that has already gone.
        connect(m_dialog, &QObject::destroyed, this, &QQuickAccessManager::onDialogDelete);
    }
    const std::unique_ptr<LocalSettingsInterface> settings = dialogSettings(m_root);
    // A missing key reads as 0, so the default of 5000 ms stays and no signal is sent.
    const int stored = settings ? settings->value(kDelayKey, 0).toInt() : 0;
    if (stored != 0) {
        m_delay = stored;
        emit delayChanged(m_delay);
    }
}

QStringList QQuickAccessManager::itemIds()
{
    return m_items.keys();
}

bool QQuickAccessManager::registerItem(const QString& key, QuickAccessItemInterface* item)
{
    // A key that is already taken is refused, and the new list is neither stored nor deleted here.
    if (!item || m_items.contains(key))
        return false;
    m_items.insert(key, item);
    return true;
}

QuickAccessItemInterface* QQuickAccessManager::item(const QString& key)
{
    return m_items.value(key);
}

void QQuickAccessManager::edit(const QString& itemId)
{
    if (m_items.contains(itemId))
        emit startEdit(itemId);
}

void QQuickAccessManager::setDelay(int delay)
{
    m_delay = delay;
    if (const std::unique_ptr<LocalSettingsInterface> settings = dialogSettings(m_root))
        settings->setValue(kDelayKey, delay);
    emit delayChanged(delay);
}

void QQuickAccessManager::onDialogDelete()
{
    m_dialog = nullptr;
}

QQuickAccessManager* quickAccessManager(KovInterface* root)
{
    PluginManagerInterface* plugins = root ? root->pluginManager() : nullptr;
    return plugins ? qobject_cast<QQuickAccessManager*>(plugins->object(QStringLiteral("QuickAccessManager"))) : nullptr;
}
