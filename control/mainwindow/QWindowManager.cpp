/*
 * Keeps the control's named top-level windows, the name of the current one, a window state per
 * name and the startup window list. Window states are made on first use and kept for the manager's
 * life, even after their window is removed. The startup list goes through a machine-local settings
 * group that is opened afresh for each load or save. A change of connection state that ends
 * disconnected clears every state's view.
 */
#include "QWindowManager.h"

#include "ConnectionManagerInterface.h"
#include "QConnectionManager.h"

#include "ItemXml.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "SettingsManagerInterface.h"

#include <QVariant>

#include <memory>

namespace {

const QString StartupGroup = QStringLiteral("startupWindows");

// The connection manager's state while no server is connected.
constexpr int Disconnected = 0;

std::unique_ptr<LocalSettingsInterface> startupSettings(KovInterface* kov)
{
    SettingsManagerInterface* settings = kov ? kov->settingsManager() : nullptr;
    // The unique_ptr owns the group and deletes it after the one load or save. With no root or
    // settings manager it is null, so the list loads empty and saves nothing.
    return std::unique_ptr<LocalSettingsInterface>(settings ? settings->localSettings(StartupGroup) : nullptr);
}

} // namespace

QWindowManager::QWindowManager(KovInterface* kov, QObject* parent)
    : QObject(parent)
    , m_kov(kov)
{
    // The slot ignores the signal's argument and asks the connection manager for the state itself.
    if (QConnectionManager* connection = kov ? kov->connection() : nullptr)
        connect(connection, SIGNAL(connectionStateChanged(ConnectionState)), this, SLOT(onConnectionStateChanged()));
}

QWindowManager::~QWindowManager()
{
    // Window states are owned; the window objects in m_windows are not.
    qDeleteAll(m_states);
}

bool QWindowManager::init()
{
    m_startupWindows.load(startupSettings(m_kov).get());
    return true;
}

void QWindowManager::setCurrent(const QString& window)
{
    if (window == m_current)
        return;
    m_current = window;
    emit currentWindowChanged(window);
}

QString QWindowManager::current()
{
    return m_current;
}

QStringList QWindowManager::windows()
{
    return m_windows.keys();
}

void QWindowManager::fillItems(QDomNode parent)
{
    QDomDocument document = ownerDocumentOf(parent);
    // m_windows is a map, so items come in name order. A name registered with a null object gets
    // no item.
    for (auto it = m_windows.constBegin(); it != m_windows.constEnd(); ++it) {
        if (!it.value())
            continue;
        QDomElement item = document.createElement(QStringLiteral("item"));
        item.setAttribute(QStringLiteral("object"), it.key());
        item.setAttribute(QStringLiteral("icon"), icon(it.key()));
        item.setAttribute(QStringLiteral("text"), title(it.key()));
        parent.appendChild(item);
    }
}

QString QWindowManager::icon(const QString& name)
{
    QObject* object = m_windows.value(name);
    const QVariant value = object ? object->property("icon") : QVariant();
    // Only a property of string type counts. Otherwise the icon is "windows", just as title()
    // falls back to the window name.
    return value.type() == QVariant::String ? value.toString() : QStringLiteral("windows");
}

QString QWindowManager::title(const QString& name)
{
    QObject* object = m_windows.value(name);
    const QVariant value = object ? object->property("title") : QVariant();
    return value.type() == QVariant::String ? value.toString() : name;
}

QObject* QWindowManager::window(const QString& name)
{
    return m_windows.value(name);
}

bool QWindowManager::addWindow(const QString& name, const QVariantHash& context, QObject* window)
{
    if (m_windows.contains(name))
        return false;
    m_windows.insert(name, window);
    // Makes the name's state if it is new, or reuses the one kept from an earlier registration,
    // and replaces its context.
    windowState(name)->setContext(context);
    emit windowListChanged();
    return true;
}

bool QWindowManager::removeWindow(const QString& name)
{
    // The state stays in m_states, so a name added again keeps its last view.
    if (!m_windows.remove(name))
        return false;
    emit windowListChanged();
    return true;
}

WindowStateInterface* QWindowManager::windowStateInterface(const QString& name)
{
    return windowState(name);
}

QObject* QWindowManager::toObject(const QString& name)
{
    return window(name);
}

QWindowState* QWindowManager::windowState(const QString& window)
{
    // operator[] inserts a null entry for an unknown name, and it is filled at once, so each name
    // has exactly one state.
    QWindowState*& state = m_states[window];
    if (!state)
        state = new QWindowState(this, window);
    return state;
}

bool QWindowManager::setStartupWindows(const QWindowSettingsList& list)
{
    m_startupWindows = list;
    m_startupWindows.save(startupSettings(m_kov).get());
    return true;
}

QWindowSettingsList QWindowManager::startupWindows()
{
    return m_startupWindows;
}

int QWindowManager::startupWindowCount()
{
    int count = 0;
    // For example, three entries with two enabled give 2.
    for (const QWindowSettings& entry : qAsConst(m_startupWindows))
        count += entry.enabled ? 1 : 0;
    return count;
}

void QWindowManager::onConnectionStateChanged()
{
    // Only a disconnect clears views. clearView emits nothing, so no view change is announced.
    if (connectionState() != Disconnected)
        return;
    for (QWindowState* state : qAsConst(m_states))
        state->clearView();
}

int QWindowManager::connectionState() const
{
    ConnectionManagerInterface* connection = m_kov ? m_kov->connectionManager() : nullptr;
    // No root or no connection manager counts as disconnected.
    return connection ? connection->state() : Disconnected;
}
