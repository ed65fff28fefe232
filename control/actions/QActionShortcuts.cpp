#include "QActionShortcuts.h"

#include "ActionManagerInterface.h"
#include "GlobalSettingsInterface.h"
#include "HeldAction.h"
#include "InputDeviceContextInterface.h"
#include "KovInterface.h"
#include "SettingsManagerInterface.h"

#include <QAction>
#include <QVariantHash>
#include <QVariantMap>

namespace {

const char* const ActionsKey = "actions";
const char* const ModifiedKey = "modified";

struct BuiltInShortcut
{
    int key;
    const char* actionId;
};

// The PTZ keys of a default context that nobody edited, in the order they
// are applied.
const BuiltInShortcut BuiltInTable[] = {
    {Qt::Key_Left, "PtzMove.left"},
    {Qt::Key_Right, "PtzMove.right"},
    {Qt::Key_Up, "PtzMove.up"},
    {Qt::Key_Down, "PtzMove.down"},
    {Qt::Key_Plus, "PtzZoom.zoom_in"},
    {Qt::Key_Minus, "PtzZoom.zoom_out"},
    {Qt::Key_F1, "PtzPreset.recall.0"},
    {Qt::Key_F2, "PtzPreset.recall.1"},
    {Qt::Key_F3, "PtzPreset.recall.2"},
    {Qt::Key_F4, "PtzPreset.recall.3"},
    {Qt::Key_F5, "PtzPreset.recall.4"},
    {Qt::Key_F6, "PtzPreset.recall.5"},
    {Qt::Key_F7, "PtzPreset.recall.6"},
    {Qt::Key_F8, "PtzPreset.recall.7"},
    {Qt::Key_F9, "PtzPreset.recall.8"},
    {Qt::Key_F10, "PtzPreset.recall.9"},
    {Qt::ShiftModifier | Qt::Key_F1, "PtzPreset.save.0"},
    {Qt::ShiftModifier | Qt::Key_F2, "PtzPreset.save.1"},
    {Qt::ShiftModifier | Qt::Key_F3, "PtzPreset.save.2"},
    {Qt::ShiftModifier | Qt::Key_F4, "PtzPreset.save.3"},
    {Qt::ShiftModifier | Qt::Key_F5, "PtzPreset.save.4"},
    {Qt::ShiftModifier | Qt::Key_F6, "PtzPreset.save.5"},
    {Qt::ShiftModifier | Qt::Key_F7, "PtzPreset.save.6"},
    {Qt::ShiftModifier | Qt::Key_F8, "PtzPreset.save.7"},
    {Qt::ShiftModifier | Qt::Key_F9, "PtzPreset.save.8"},
    {Qt::ShiftModifier | Qt::Key_F10, "PtzPreset.save.9"},
};

// Keys whose Shift is part of what they mean: Shift+A and Shift+F1 are keys
// of their own. For the others Shift only reaches the character ("+" on
// many keyboards).
bool shortcutsShiftMatters(int key)
{
    const int bare = key & ~int(Qt::KeyboardModifierMask);
    return (bare >= Qt::Key_A && bare <= Qt::Key_Z) || (bare >= Qt::Key_0 && bare <= Qt::Key_9) ||
           (bare >= Qt::Key_F1 && bare <= Qt::Key_F35);
}

// The stored table, written as a hash; a map read from an older writer is
// taken as well.
QVariantHash storedTable(const QVariant& value)
{
    if (value.type() == QVariant::Map) {
        QVariantHash table;
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            table.insert(it.key(), it.value());
        return table;
    }
    return value.toHash();
}

} // namespace

QActionShortcuts::QActionShortcuts(QObject* parent, KovInterface* root, InputContext context,
                                   const QString& deviceName)
    : QObject(parent)
    , m_deviceName(deviceName)
    , m_root(root)
    , m_context(context)
{
}

QActionShortcuts::~QActionShortcuts()
{
    deactivate();
}

QList<int> QActionShortcuts::shortcuts()
{
    return m_keys.keys();
}

void QActionShortcuts::setShortcut(int key, const QString& actionId)
{
    assign(key, actionId);
    save();
    emit shortcutsChanged();
}

void QActionShortcuts::removeShortcut(int key)
{
    remove(key);
    save();
    emit shortcutsChanged();
}

bool QActionShortcuts::hasShortcut(int key)
{
    // The tables outlive a disconnection; an inactive set swallows nothing.
    return m_activated && boundKey(key, nullptr);
}

QString QActionShortcuts::actionId(int key)
{
    return m_keys.value(key);
}

int QActionShortcuts::shortcut(const QString& actionId)
{
    return m_ids.value(actionId, 0);
}

QAction* QActionShortcuts::action(int key)
{
    return m_actions.value(key);
}

bool QActionShortcuts::keyPressed(int key)
{
    QAction* action = ensureAction(key);
    // A disabled action's key goes on as if it had no shortcut.
    if (!action || !action->isEnabled())
        return false;
    if (!action->isCheckable())
        action->trigger();
    else if (isHeldAction(action))
        action->setChecked(true);
    else
        action->toggle();
    return true;
}

bool QActionShortcuts::keyReleased(int key)
{
    QAction* action = ensureAction(key);
    if (!action)
        return false;
    // What the press checked ends, even when the action was disabled
    // meanwhile (a camera must not go on turning).
    if (isHeldAction(action) && action->isChecked()) {
        action->setChecked(false);
        return true;
    }
    return action->isEnabled();
}

bool QActionShortcuts::isActivated()
{
    return m_activated;
}

void QActionShortcuts::setDeviceName(const QString& name)
{
    m_deviceName = name;
}

QString QActionShortcuts::deviceName()
{
    return m_deviceName;
}

void QActionShortcuts::changeActivationState(bool activated)
{
    if (activated)
        activate();
    else
        deactivate();
}

void QActionShortcuts::activate()
{
    if (m_activated)
        return;
    SettingsManagerInterface* settings = m_root ? m_root->settingsManager() : nullptr;
    InputDeviceContextInterface* input = m_root ? m_root->inputDeviceContext() : nullptr;
    if (!settings || !input)
        return;
    GlobalSettingsInterface* group = settings->globalSettings(m_deviceName + QStringLiteral("Shortcuts"));
    m_settings = group->child(input->contextId(m_context));
    delete group;
    m_settings->setParent(this);
    m_activated = true;
    load();
}

void QActionShortcuts::deactivate()
{
    if (!m_activated)
        return;
    delete m_settings;
    m_settings = nullptr;
    m_activated = false;
    const QList<int> keys = m_actions.keys();
    for (int key : keys)
        discardAction(key);
}

void QActionShortcuts::load()
{
    // The handle is not valid yet: the saves of the entries write nothing.
    const bool modified = m_settings->value(QLatin1String(ModifiedKey), false).toBool();
    const QVariantHash stored = storedTable(m_settings->value(QLatin1String(ActionsKey), QVariantHash()));
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        bool number = false;
        const int key = it.key().toInt(&number, 10);
        // A key that is not a number would become key 0 and push out any
        // other such entry; it is left out, and the next save drops it.
        if (!number)
            continue;
        setShortcut(key, it.value().toString());
    }
    m_settings->validate();
    if (!modified && stored.isEmpty() && m_context == InputContextDefault)
        applyBuiltInTable();
}

void QActionShortcuts::applyBuiltInTable()
{
    for (const BuiltInShortcut& entry : BuiltInTable)
        assign(entry.key, QString::fromLatin1(entry.actionId));
}

void QActionShortcuts::assign(int key, const QString& actionId)
{
    const auto held = m_keys.constFind(key);
    if (held != m_keys.constEnd())
        m_ids.remove(held.value());
    const auto previous = m_ids.constFind(actionId);
    if (previous != m_ids.constEnd() && previous.value() != key)
        remove(previous.value());
    m_keys.insert(key, actionId);
    m_ids.insert(actionId, key);
    // The action made for the key belonged to its previous id.
    discardAction(key);
}

void QActionShortcuts::remove(int key)
{
    const auto held = m_keys.constFind(key);
    if (held != m_keys.constEnd())
        m_ids.remove(held.value());
    m_keys.remove(key);
    discardAction(key);
}

void QActionShortcuts::discardAction(int key)
{
    QAction* action = m_actions.take(key);
    if (!action)
        return;
    // The change may come from inside the action's own trigger (a key that
    // disconnects the server): it goes once control is back in the event loop.
    action->deleteLater();
}

void QActionShortcuts::save()
{
    QVariantHash table;
    for (auto it = m_keys.constBegin(); it != m_keys.constEnd(); ++it)
        table.insert(QString::number(it.key(), 10), it.value());
    if (!m_settings || !m_settings->lock())
        return;
    m_settings->setValue(QLatin1String(ActionsKey), table);
    m_settings->setValue(QLatin1String(ModifiedKey), 1);
    m_settings->unlock();
}

bool QActionShortcuts::boundKey(int key, int* bound) const
{
    int candidates[3] = {key, key & ~int(Qt::KeypadModifier), 0};
    int count = 2;
    if (!shortcutsShiftMatters(key) && (key & Qt::ShiftModifier))
        candidates[count++] = key & ~int(Qt::KeypadModifier | Qt::ShiftModifier);
    for (int i = 0; i < count; ++i) {
        if (m_keys.contains(candidates[i])) {
            if (bound)
                *bound = candidates[i];
            return true;
        }
    }
    return false;
}

QAction* QActionShortcuts::ensureAction(int pressed)
{
    int key = 0;
    if (!m_activated || !boundKey(pressed, &key))
        return nullptr;
    QAction* action = m_actions.value(key);
    if (action)
        return action;
    ActionManagerInterface* actions = m_root ? m_root->actionManager() : nullptr;
    action = actions ? actions->createAction(this, m_keys.value(key), QVariantHash()) : nullptr;
    if (action)
        m_actions.insert(key, action);
    return action;
}
