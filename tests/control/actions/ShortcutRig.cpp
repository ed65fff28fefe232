/*
 * Sets up a test bench for keyboard shortcuts. The constructor points the test kov's parts at a
 * settings manager on a temporary folder, an input context, an action registry and a plug-in
 * registry. It then makes the keyboard shortcut manager and registers it as a plug-in object.
 * Probe factories added through addProbe make actions whose checkable kind follows the id suffix,
 * and they count triggers. connectServer activates every context's shortcut set after the settings
 * connect, and disconnectServer deactivates them before the disconnect. storedActions and
 * storedModified read through a new settings handle on each call.
 */
#include "ShortcutRig.h"

#include "GlobalSettingsInterface.h"
#include "QActionShortcutManager.h"
#include "QActionShortcuts.h"

#include <QAction>
#include <QDomDocument>

QAction* ProbeActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash&)
{
    // A refused id returns null before it is recorded, so `made` lists only ids that got an
    // action.
    if (refused.contains(id))
        return nullptr;
    made << id;
    QString text;
    // The text comes from the last item with a matching id; an id that is not listed gives an
    // action with empty text.
    for (const auto& item : m_items)
        if (item.first == id)
            text = item.second;
    auto* action = new QAction(text, parent);
    // The suffix picks the kind: "mute.hold" is checkable and released with its key, "mute.toggle"
    // is only checkable, and "mute" is plain.
    if (id.endsWith(QLatin1String("hold"))) {
        action->setCheckable(true);
        action->setProperty("uncheckAfterRelease", true);
    } else if (id.endsWith(QLatin1String("toggle"))) {
        action->setCheckable(true);
    }
    action->setEnabled(!disabled.contains(id));
    // The slot writes into this factory's `triggers`, so the factory has to outlive every action
    // it makes.
    QObject::connect(action, &QAction::triggered, [this, id] { ++triggers[id]; });
    return action;
}

void ProbeActionFactory::listItems(QDomNode& parent)
{
    // Adds one "item" element per pair, in list order, with the id as "object" and the text as
    // "text"; duplicate pairs give duplicate elements.
    for (const auto& item : m_items) {
        QDomElement element = parent.ownerDocument().createElement(QStringLiteral("item"));
        element.setAttribute(QStringLiteral("object"), item.first);
        element.setAttribute(QStringLiteral("text"), item.second);
        parent.appendChild(element);
    }
}

ShortcutRig::ShortcutRig()
{
    // Settings live in the temporary folder, so each rig starts with an empty store that goes away
    // with `dir`.
    settings.setSettingsPath(dir.path());
    actions.init();
    kov.parts.settingsManager = &settings;
    kov.parts.settings = &settings;
    kov.parts.inputDeviceContext = &input;
    kov.parts.input = &input;
    kov.parts.actionManager = &actions;
    kov.parts.actions = &actions;
    kov.parts.pluginManager = &plugins;
    kov.parts.plugins = &plugins;
    // The manager takes the kov, so every part it reaches has to be assigned above before it is
    // made.
    manager = new QActionShortcutManager(&kov, QStringLiteral("keyboard"));
    manager->init();
    plugins.registerObject(QStringLiteral("ShortcutsKeyboard"), manager);
}

ShortcutRig::~ShortcutRig()
{
    // The sets' handles go before the settings manager.
    plugins.unload();
    // Disconnects only while a server id remains, so a test that already called disconnectServer
    // is not disconnected again.
    if (!settings.serverId().isEmpty())
        settings.disconnectServer();
}

ProbeActionFactory* ShortcutRig::addProbe(const QString& name, const QString& category,
                                          QList<QPair<QString, QString>> items)
{
    // An empty category registers nothing and leaves the action uncategorised.
    if (!category.isEmpty())
        actions.registerCategory(category, category, QString());
    auto* factory = new ProbeActionFactory(std::move(items));
    // A refused registration deletes the factory and returns null, so callers must check the
    // result before using the probe.
    if (!actions.registerAction(name, category, name, QString(), factory)) {
        delete factory;
        return nullptr;
    }
    return factory;
}

void ShortcutRig::connectServer(const QString& id)
{
    settings.connectServer(id);
    // Casts each int from InputContextDefault to InputContextText, inclusive, to an InputContext,
    // so it reaches every enum value between the two.
    for (int context = InputContextDefault; context <= InputContextText; ++context)
        set(InputContext(context))->changeActivationState(true);
}

void ShortcutRig::disconnectServer()
{
    // Sets go inactive before the settings disconnect, the reverse of connectServer's order.
    for (int context = InputContextDefault; context <= InputContextText; ++context)
        set(InputContext(context))->changeActivationState(false);
    settings.disconnectServer();
}

QActionShortcuts* ShortcutRig::set(InputContext context) const
{
    // Gives null when the manager's object for that context is not a QActionShortcuts.
    return qobject_cast<QActionShortcuts*>(manager->shortcutsObject(context));
}

namespace {

std::unique_ptr<GlobalSettingsInterface> freshHandle(QSettingsManager& settings, const QString& contextId)
{
    // The group handle is released once its child is made; the returned child owns the read, so
    // nothing goes through a handle the sets hold.
    std::unique_ptr<GlobalSettingsInterface> group(settings.globalSettings(QStringLiteral("keyboardShortcuts")));
    return std::unique_ptr<GlobalSettingsInterface>(group->child(contextId));
}

} // namespace

QVariantHash ShortcutRig::storedActions(const QString& contextId)
{
    // An absent or non-hash value gives an empty hash.
    return freshHandle(settings, contextId)->value(QStringLiteral("actions")).toHash();
}

QVariant ShortcutRig::storedModified(const QString& contextId)
{
    return freshHandle(settings, contextId)->value(QStringLiteral("modified"));
}
