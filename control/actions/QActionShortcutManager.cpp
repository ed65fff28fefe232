/*
 * Holds one shortcut set per input context and routes key presses and releases to them: the
 * current context's set is asked first, then, outside the default context, the default set. The
 * sets are made by init; until it runs, shortcuts() and shortcutsObject() yield null and every key
 * goes unhandled. The current context follows the input device context's contextChanged, and
 * setEnabled(false) makes hasShortcut and both key handlers answer false.
 */
#include "QActionShortcutManager.h"

#include "KovInterface.h"
#include "QActionShortcuts.h"
#include "QConnectionManager.h"
#include "QInputDeviceContext.h"
#include "PluginManagerInterface.h"

namespace {

// KovInterface need not be a QObject; null then leaves the manager without a parent.
QObject* rootObject(KovInterface* root)
{
    return dynamic_cast<QObject*>(root);
}

} // namespace

QActionShortcutManager::QActionShortcutManager(KovInterface* root, const QString& deviceName)
    : QObject(rootObject(root))
    , m_root(root)
    , m_deviceName(deviceName)
{
    if (QInputDeviceContext* input = m_root ? m_root->input() : nullptr)
        connect(input, &QInputDeviceContext::contextChanged, this, &QActionShortcutManager::changeCurrentContext);
}

QActionShortcutManager::~QActionShortcutManager() = default;

QActionShortcutManager* QActionShortcutManager::find(KovInterface* root)
{
    PluginManagerInterface* plugins = root ? root->pluginManager() : nullptr;
    // qobject_cast yields null when the registered object is of another type.
    return plugins ? qobject_cast<QActionShortcutManager*>(plugins->object(QStringLiteral("ShortcutsKeyboard")))
                   : nullptr;
}

void QActionShortcutManager::init()
{
    QConnectionManager* connection = m_root ? m_root->connection() : nullptr;
    for (InputContext context :
         {InputContextDefault, InputContextPtz, InputContextView, InputContextZoom, InputContextText}) {
        auto* set = new QActionShortcuts(this, m_root, context, m_deviceName);
        m_sets.insert(context, set);
        connect(set, &QActionShortcuts::shortcutsChanged, this, &QActionShortcutManager::emitShortcutsChanged);
        // Without a connection manager the sets are never activated, and an inactive set answers
        // false to every key.
        if (connection)
            connect(connection, QOverload<bool>::of(&QConnectionManager::connectionStateChanged), set,
                    &QActionShortcuts::changeActivationState);
    }
}

ActionShortcutsInterface* QActionShortcutManager::shortcuts(InputContext context)
{
    return m_sets.value(context);
}

void QActionShortcutManager::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

bool QActionShortcutManager::isEnabled()
{
    return m_enabled;
}

// Unlike dispatch, asks the default set even when it is current, repeating the first query; in the
// PTZ context a key bound only in the default set yields true.
bool QActionShortcutManager::hasShortcut(int key)
{
    if (!m_enabled)
        return false;
    QActionShortcuts* current = m_sets.value(m_currentContext);
    if (current && current->hasShortcut(key))
        return true;
    QActionShortcuts* fallback = m_sets.value(InputContextDefault);
    return fallback && fallback->hasShortcut(key);
}

template <class Ask>
bool QActionShortcutManager::dispatch(Ask ask)
{
    if (!m_enabled)
        return false;
    QActionShortcuts* current = m_sets.value(m_currentContext);
    if (current && ask(current))
        return true;
    // The default set was already asked as the current one.
    if (m_currentContext == InputContextDefault)
        return false;
    QActionShortcuts* fallback = m_sets.value(InputContextDefault);
    return fallback && ask(fallback);
}

bool QActionShortcutManager::keyPressed(int key)
{
    return dispatch([key](QActionShortcuts* set) { return set->keyPressed(key); });
}

bool QActionShortcutManager::keyReleased(int key)
{
    return dispatch([key](QActionShortcuts* set) { return set->keyReleased(key); });
}

void QActionShortcutManager::setCurrentContext(InputContext context)
{
    m_currentContext = context;
}

QObject* QActionShortcutManager::shortcutsObject(InputContext context)
{
    return m_sets.value(context);
}

void QActionShortcutManager::changeCurrentContext(InputContext context)
{
    setCurrentContext(context);
}

void QActionShortcutManager::emitShortcutsChanged()
{
    emit shortcutsChanged();
}
