/*
 * Fills the root's registries at start from fixed tables: view types, the configuration pages of
 * core's "kov" device, the video renderer and layers, action categories and types, the application
 * menu's entries, and the built-in plug-in objects before the plug-ins on disk. Each table is a
 * function-local static built on its first call and shared by every later one. The register
 * functions walk a table and make one new factory per row. They translate the row's text in the
 * "QKov" context only when the row says so, and delete a factory that its registry refuses. Each
 * returns at once when the registry it needs is null.
 */
#include "KovRegistrations.h"

#include "ActionManagerInterface.h"
#include "IfApp.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "KovInterface.h"
#include "QBrowserViewWidget.h"
#include "MainMenuInterface.h"
#include "QActionShortcutConfigView.h"
#include "QActionShortcutManager.h"
#include "QArchiveActionFactory.h"
#include "QActionFactory.h"
#include "QAdminLoginAction.h"
#include "QConnectionAction.h"
#include "QKovExitAppAction.h"
#include "QShowFullScreenAction.h"
#include "QGridLayoutAction.h"
#include "QLogViewAction.h"
#include "QToolboxViewAction.h"
#include "QPtzControlViewAction.h"
#include "QAutoShowPanelsAction.h"
#include "QAudioAction.h"
#include "QVideoAction.h"
#include "QAudioGroupActionFactory.h"
#include "QConfigurationView.h"
#include "QConnectionBeginView.h"
#include "QConnectionEndView.h"
#include "QConnectionView.h"
#include "QGridLayoutGroupActionFactory.h"
#include "QIfPtr.h"
#include "QGridLayoutManagerView.h"
#include "QGridLayoutView.h"
#include "QGridViewFactory.h"
#include "QInputActionFactory.h"
#include "QInputDeviceContextChangeActionFactory.h"
#include "QKovArchivePlayerView.h"
#include "QEmapView.h"
#include "QKovGeneralConfigurationView.h"
#include "QLogView.h"
#include "QMainArchView.h"
#include "QMainLiveView.h"
#include "QMainViewWidget.h"
#include "QOutputActionFactory.h"
#include "QPluginManager.h"
#include "QPtzFocusActionFactory.h"
#include "QPtzIrisActionFactory.h"
#include "QPtzMoveActionFactory.h"
#include "QPtzPresetActionsFactory.h"
#include "QPtzSpeedActionFactory.h"
#include "QPtzZoomActionFactory.h"
#include "QQuickAccessActionFactory.h"
#include "ApplicationFolder.h"
#include "KovDeviceOvra.h"
#include "QQuickAccessItemCurrentAudio.h"
#include "QQuickAccessItemCurrentCamera.h"
#include "QQuickAccessItemCurrentDevice.h"
#include "QQuickAccessItemCurrentTab.h"
#include "QQuickAccessItemCurrentWindow.h"
#include "QQuickAccessItemInputs.h"
#include "QQuickAccessItemLayouts.h"
#include "QQuickAccessItemMonitors.h"
#include "QQuickAccessItemOutputs.h"
#include "QQuickAccessItemRecallPreset.h"
#include "QQuickAccessItemSavePreset.h"
#include "QQuickAccessManager.h"
#include "QSchedulerConfigView.h"
#include "QSchedulerAudioActionConfigView.h"
#include "QSchedulerDatesEventConfigView.h"
#include "QSchedulerInputEventConfigView.h"
#include "QSchedulerLayoutActionConfigView.h"
#include "QSchedulerMessageActionConfigView.h"
#include "QSchedulerNoDeviceConfigView.h"
#include "QSchedulerOutputActionConfigView.h"
#include "QSchedulerOutputEventConfigView.h"
#include "QSchedulerPlaySoundActionConfigView.h"
#include "QSchedulerPtzPresetActionConfigView.h"
#include "QSchedulerPtzPresetsActionConfigView.h"
#include "QSchedulerStartProgramActionConfigView.h"
#include "QSchedulerTimeTableEventConfigView.h"
#include "QSchedulerVideoMotionConfigView.h"
#include "QSchedulerVideoNoSignalConfigView.h"
#include "QToolAreaView.h"
#include "QToolboxView.h"
#include "QViewFactory.h"
#include "QVideoChannelView.h"
#include "QVideoLayerActions.h"
#include "QVideoLayerBackground.h"
#include "QVideoLayerCamera.h"
#include "QVideoLayerChannelEditor.h"
#include "QVideoLayerContextInfo.h"
#include "QVideoLayerFactoryDefault.h"
#include "QVideoLayerGridEditor.h"
#include "QVideoLayerText.h"
#include "QVideoLayerPtz.h"
#include "QVideoLayerZoom.h"
#include "QVideoRendererGlFactory.h"
#include "QViewManager.h"
#include "QWindowCurrActionFactory.h"
#include "QWindowShowActionFactory.h"
#include "VideoDisplayFactoryInterface.h"

#include <QAction>
#include <QCoreApplication>

namespace {

// The context the root's texts are translated in.
const char* const TranslationContext = "QKov";

// Each call makes a new QViewFactory<T> that builds views of class T with the row's flags, so no
// two rows share a factory.
template <class T>
ViewFactoryInterface* viewFactory(KovInterface* kov, int flags)
{
    return new QViewFactory<T>(kov, flags);
}

// For rows whose class T is itself an action factory: it is constructed directly with the root and
// the row's flags.
template <class T>
ActionFactoryInterface* actionFactory(KovInterface* kov, int flags)
{
    return new T(kov, flags);
}

// The factory of one action class, with no items of its own.
template <class T>
ActionFactoryInterface* plainAction(KovInterface* kov, int flags)
{
    return new QActionFactory<T>(kov, flags);
}

// Layer factories take neither the root nor flags, so a layer row carries only a key and a name
// besides its maker.
template <class T>
VideoLayerFactoryInterface* layerFactory()
{
    return new QVideoLayerFactoryDefault<T>;
}

// Shared by the "layout" and "layoutGroup" rows; each row still gets its own instance.
ViewFactoryInterface* gridViewFactory(KovInterface* kov, int flags)
{
    return new QGridViewFactory(kov, flags);
}

// The QT_TRANSLATE_NOOP marks in the tables use the same "QKov" context. A text marked under
// another context would not be found here and would come back untranslated.
QString rootText(const char* text)
{
    return QCoreApplication::translate(TranslationContext, text);
}

} // namespace

// Each row holds the type, category, text, whether the text is translated, icon, ViewFactoryFlags
// word and factory maker. Rows with an empty category are registered but listed in no category.
// The flags are sums of the bits: ArchView's 36 is ViewAsTab (4) plus ViewArchivePlayer (32), and
// WebView's 7 is ViewInPanel, ViewInCell and ViewAsTab. A row with 0 fails every mask test that
// asks for any bit.
const QVector<ViewRegistration>& viewRegistrations()
{
    // "layout" and "layoutGroup" are made through QGridViewFactory; a row
    // without a factory would not be registered.
    static const QVector<ViewRegistration> table = {
        {"LiveView", "Main", QT_TRANSLATE_NOOP("QKov", "Live View"), true, "live", 4, &viewFactory<QMainLiveView>},
        {"ArchView", "Main", QT_TRANSLATE_NOOP("QKov", "Archive browser"), true, "browse", 36, &viewFactory<QMainArchView>},
        {"ConfigView", "Main", QT_TRANSLATE_NOOP("QKov", "Configuration"), true, "config", 4, &viewFactory<QConfigurationView>},
        {"WebView", "Other", QT_TRANSLATE_NOOP("QKov", "Web browser"), true, "web", 7, &viewFactory<QBrowserViewWidget>},
        {"ToolAreaView", "Other", QT_TRANSLATE_NOOP("QKov", "Toolbar"), true, "toolbar", 11, &viewFactory<QToolAreaView>},
        {"EmapView", "Other", QT_TRANSLATE_NOOP("QKov", "E-map"), true, "emap", 15, &viewFactory<QEmapView>},
        {"LogView", "Other", QT_TRANSLATE_NOOP("QKov", "Logs"), true, "log", 7, &viewFactory<QLogView>},
        {"GridLayoutManager", "Other", QT_TRANSLATE_NOOP("QKov", "Layouts"), true, "layout", 9, &viewFactory<QGridLayoutManagerView>},
        {"ToolboxView", "Other", QT_TRANSLATE_NOOP("QKov", "UI toolbox"), true, "toolbox", 9, &viewFactory<QToolboxView>},
        {"ArchPlayerView", "Other", QT_TRANSLATE_NOOP("QKov", "Archive"), true, "archive", 59, &viewFactory<QKovArchivePlayerView>},
        {"video", "", "", false, "view", 51, &viewFactory<QVideoChannelView>},
        {"ConnectionBeginView", "", "", false, "windows", 0, &viewFactory<QConnectionBeginView>},
        {"ConnectionEndView", "", "", false, "windows", 0, &viewFactory<QConnectionEndView>},
        {"ConnectionView", "", "", false, "", 0, &viewFactory<QConnectionView>},
        {"layout", "", "", false, "windows", 0, &gridViewFactory},
        {"layoutGroup", "", "", false, "windows", 0, &gridViewFactory},
        {"MainView", "", "", false, "", 56, &viewFactory<QMainViewWidget>},
        {"WindowMainView", "", "", false, "", 60, &viewFactory<QGridLayoutView>},
        {"GeneralConfigView", "", "", false, "", 0, &viewFactory<QKovGeneralConfigurationView>},
        {"ShortcutConfigView", "", "Shortcuts", false, "view", 0, &viewFactory<QActionShortcutConfigView>},
        {"SchedulerConfigView", "", "", false, "", 0, &viewFactory<QSchedulerConfigView>},
        {"SchedulerOutputEventConfig", "", "", false, "", 0, &viewFactory<QSchedulerOutputEventConfigView>},
        {"SchedulerOutputActionConfig", "", "", false, "", 0, &viewFactory<QSchedulerOutputActionConfigView>},
        {"VideoMotionConfig", "", "", false, "", 0, &viewFactory<QSchedulerVideoMotionConfigView>},
        {"VideoNoSignalConfig", "", "", false, "", 0, &viewFactory<QSchedulerVideoNoSignalConfigView>},
        {"SchedulerInputEventConfig", "", "", false, "", 0, &viewFactory<QSchedulerInputEventConfigView>},
        {"SchedulerNoDeviceConfig", "", "", false, "", 0, &viewFactory<QSchedulerNoDeviceConfigView>},
        {"SchedulerDatesEventConfig", "", "", false, "", 0, &viewFactory<QSchedulerDatesEventConfigView>},
        {"TimeTableEventConfig", "", "", false, "", 0, &viewFactory<QSchedulerTimeTableEventConfigView>},
        {"SchedulerPtzPresetActionConfig", "", "", false, "", 0, &viewFactory<QSchedulerPtzPresetActionConfigView>},
        {"SchedulerPtzPresetsActionConfig", "", "", false, "", 0, &viewFactory<QSchedulerPtzPresetsActionConfigView>},
        {"SchedulerStartProgramActionConfig", "", "", false, "", 0, &viewFactory<QSchedulerStartProgramActionConfigView>},
        {"SchedulerLayoutActionConfig", "", "", false, "", 0, &viewFactory<QSchedulerLayoutActionConfigView>},
        {"SchedulerMessageActionConfig", "", "", false, "", 0, &viewFactory<QSchedulerMessageActionConfigView>},
        {"SchedulerAudioActionConfig", "", "", false, "", 0, &viewFactory<QSchedulerAudioActionConfigView>},
        {"SchedulerPlaySoundActionConfig", "", "", false, "", 0, &viewFactory<QSchedulerPlaySoundActionConfigView>},
    };
    return table;
}

// Registers every row of viewRegistrations() with the root's view manager; it does nothing when
// the root or its view manager is missing.
void registerViews(KovInterface* kov)
{
    QViewManager* views = kov ? kov->views() : nullptr;
    if (!views)
        return;
    for (const ViewRegistration& row : viewRegistrations()) {
        if (!row.makeFactory)
            continue;
        // The factory is made first so that it can be handed over; the manager keeps it only on
        // success.
        ViewFactoryInterface* factory = row.makeFactory(kov, row.flags);
        // Untranslated rows are taken byte for byte as Latin-1. Most of them have an empty text,
        // and "ShortcutConfigView" keeps "Shortcuts" as it stands.
        const QString text = row.translated ? rootText(row.text) : QString::fromLatin1(row.text);
        // The manager refuses when the type is taken already, as on a second call of this
        // function, or when a non-empty category is unknown. The factory then stays with the
        // caller and is deleted here.
        if (!views->registerView(QString::fromLatin1(row.type), QString::fromLatin1(row.category), text,
                                 QString::fromLatin1(row.icon), factory))
            delete factory;
    }
}

// Names the root's configuration pages on core's "kov" device: a display text and three extra
// items, each a view name with a translated text and an icon.
void registerConfigPages(KovInterface* kov)
{
    IfApp* app = kov ? kov->app() : nullptr;
    if (!app)
        return;
    IfDeviceInfo* out = nullptr;
    // The return value is not checked. Since out starts null, a device that core does not hand out
    // leaves the holder empty, and the function returns.
    app->deviceManager()->device(QStringLiteral("kov"), &out);
    QIfPtr<IfDeviceInfo> device;
    // The holder keeps the one reference core hands out and releases it when device goes out of
    // scope.
    device.adopt(out);
    if (!device)
        return;
    device->setText(QStringLiteral("KOV"));
    // The first argument of each extra item is a view name from viewRegistrations().
    device->addExtraItem(QStringLiteral("ShortcutConfigView"), rootText(QT_TRANSLATE_NOOP("QKov", "Keyboard shortcuts")),
                         QStringLiteral("keyboard"));
    device->addExtraItem(QStringLiteral("GeneralConfigView"), rootText(QT_TRANSLATE_NOOP("QKov", "General settings")),
                         QStringLiteral("config"));
    // A view name may carry more after its type: the manager finds the factory by
    // "SchedulerConfigView" and gives that factory the whole "SchedulerConfigView.scheduler.kov".
    device->addExtraItem(QStringLiteral("SchedulerConfigView.scheduler.kov"),
                         rootText(QT_TRANSLATE_NOOP("QKov", "Task scheduler")), QStringLiteral("scheduler"));
}

// Each row holds the key its factory is added under, a readable name and the factory maker. The
// keys rise from 10 to 100, with gaps between them.
const QVector<VideoLayerRegistration>& videoLayerRegistrations()
{
    // A row without a factory would not be registered.
    static const QVector<VideoLayerRegistration> table = {
        {10, "background", &layerFactory<QVideoLayerBackground>},
        {20, "camera", &layerFactory<QVideoLayerCamera>},
        {25, "channel editor", &layerFactory<QVideoLayerChannelEditor>},
        {30, "text", &layerFactory<QVideoLayerText>},
        {40, "PTZ", &layerFactory<QVideoLayerPtz>},
        {50, "zoom", &layerFactory<QVideoLayerZoom>},
        {60, "grid editor", &layerFactory<QVideoLayerGridEditor>},
        {90, "context information", &layerFactory<QVideoLayerContextInfo>},
        {100, "actions", &layerFactory<QVideoLayerActions>},
    };
    return table;
}

// Adds the QVideoRendererGlFactory renderer, then each layer factory under its row's key. Unlike
// views and actions, no result is checked here.
void registerVideoLayers(VideoDisplayFactoryInterface* video)
{
    if (!video)
        return;
    video->addRenderer(new QVideoRendererGlFactory);
    for (const VideoLayerRegistration& row : videoLayerRegistrations()) {
        if (row.makeFactory)
            video->addLayerFactory(row.key, row.makeFactory());
    }
}

// Each action category has a name and a text that is translated when it is registered; each is
// registered with an empty icon.
const QVector<ActionCategoryRegistration>& actionCategoryRegistrations()
{
    static const QVector<ActionCategoryRegistration> table = {
        {"Windows", QT_TRANSLATE_NOOP("QKov", "Application windows")},
        {"Layouts", QT_TRANSLATE_NOOP("QKov", "Layouts")},
        {"Input", QT_TRANSLATE_NOOP("QKov", "Input context")},
        {"IO", QT_TRANSLATE_NOOP("QKov", "Inputs/Outputs")},
        {"QuickAccess", QT_TRANSLATE_NOOP("QKov", "Quick access")},
        {"Ptz", QT_TRANSLATE_NOOP("QKov", "PTZ")},
        {"PtzPresets", QT_TRANSLATE_NOOP("QKov", "PTZ presets")},
        {"Audio", QT_TRANSLATE_NOOP("QKov", "Audio")},
        {"Archive", QT_TRANSLATE_NOOP("QKov", "Archive")},
    };
    return table;
}

// Each row holds the name, category, text, whether the text is translated, icon, flags and factory
// maker. plainAction rows wrap one action class, while actionFactory rows use a class that is a
// factory itself. Rows with an empty category ("layout", "audio", "video") belong to no category.
// The flags word reaches the factory unchanged.
const QVector<ActionRegistration>& actionRegistrations()
{
    static const QVector<ActionRegistration> table = {
        {"AdminLoginAction", "Server", QT_TRANSLATE_NOOP("QKov", "Administrator log in"), true, "locked", 3,
         &plainAction<QAdminLoginAction>},
        {"ConnectionAction", "Server", QT_TRANSLATE_NOOP("QKov", "Disconnect"), true, "disconnect", 3,
         &plainAction<QConnectionAction>},
        {"QuickAccessAction", "QuickAccess", "", false, "", 1, &actionFactory<QQuickAccessActionFactory>},
        {"InputDeviceContextChangeAction", "Input", "", false, "keyboard", 3,
         &actionFactory<QInputDeviceContextChangeActionFactory>},
        {"KovExitApp", "Server", QT_TRANSLATE_NOOP("QKov", "Exit"), true, "close", 1, &plainAction<QKovExitAppAction>},
        {"current", "Windows", "", false, "monitor", 3, &actionFactory<QWindowCurrActionFactory>},
        {"window", "Windows", "", false, "monitor", 3, &actionFactory<QWindowShowActionFactory>},
        {"showFullScreen", "Windows", QT_TRANSLATE_NOOP("QKov", "Show full screen"), true, "monitor", 1,
         &plainAction<QShowFullScreenAction>},
        {"layout", "", "", false, "", 1, &plainAction<QGridLayoutAction>},
        {"layoutGroup", "Layouts", "", false, "", 1, &actionFactory<QGridLayoutGroupActionFactory>},
        {"audioGroup", "Audio", "", false, "", 3, &actionFactory<QAudioGroupActionFactory>},
        {"logViewAction", "Server", QT_TRANSLATE_NOOP("QKov", "Logs"), true, "log", 3, &plainAction<QLogViewAction>},
        {"ToolboxViewAction", "Server", QT_TRANSLATE_NOOP("QKov", "UI Toolbox"), true, "toolbox", 1,
         &plainAction<QToolboxViewAction>},
        {"PtzControlViewAction", "Server", QT_TRANSLATE_NOOP("QKov", "PTZ Control"), true, "ptz", 3,
         &plainAction<QPtzControlViewAction>},
        {"PtzMove", "Ptz", "", false, "ptz", 3, &actionFactory<QPtzMoveActionFactory>},
        {"PtzZoom", "Ptz", "", false, "ptz", 3, &actionFactory<QPtzZoomActionFactory>},
        {"PtzFocus", "Ptz", "", false, "ptz", 3, &actionFactory<QPtzFocusActionFactory>},
        {"PtzIris", "Ptz", "", false, "ptz", 3, &actionFactory<QPtzIrisActionFactory>},
        {"PtzPreset", "PtzPresets", "", false, "ptz", 3, &actionFactory<QPtzPresetActionsFactory>},
        {"PtzSpeed", "Ptz", "", false, "ptz", 3, &actionFactory<QPtzSpeedActionFactory>},
        {"AutoShowPanelsAction", "Windows", QT_TRANSLATE_NOOP("QKov", "Auto Show Panels"), true, "dock", 1,
         &plainAction<QAutoShowPanelsAction>},
        {"ArchiveAction", "Archive", "", false, "archive", 3, &actionFactory<QArchiveActionFactory>},
        {"output", "IO", "Outputs", false, "", 1, &actionFactory<QOutputActionFactory>},
        {"input", "IO", "Inputs", false, "", 1, &actionFactory<QInputActionFactory>},
        {"audio", "", "", false, "", 0, &plainAction<QAudioAction>},
        {"video", "", "", false, "", 0, &plainAction<QVideoAction>},
    };
    return table;
}

// Registers all categories first and then every action row; it returns at once when there is no
// action manager.
void registerActions(KovInterface* kov)
{
    ActionManagerInterface* actions = kov ? kov->actionManager() : nullptr;
    if (!actions)
        return;
    // The result is not checked, so a refused category does not stop any action from being tried.
    for (const ActionCategoryRegistration& row : actionCategoryRegistrations())
        actions->registerCategory(QString::fromLatin1(row.name), rootText(row.text), QString());
    for (const ActionRegistration& row : actionRegistrations()) {
        if (!row.makeFactory)
            continue;
        ActionFactoryInterface* factory = row.makeFactory(kov, row.flags);
        const QString text = row.translated ? rootText(row.text) : QString::fromLatin1(row.text);
        // As with views, a refused factory stays with the caller and is deleted here.
        if (!actions->registerAction(QString::fromLatin1(row.name), QString::fromLatin1(row.category), text,
                                     QString::fromLatin1(row.icon), factory))
            delete factory;
    }
}

// Appends the application menu's entries in a fixed order: auto-show panels, a separator, logs, UI
// toolbox and PTZ control. The menu does not take the actions over. owner is passed to
// createAction and parents the separator, which lives as long as owner does.
void addMenuActions(KovInterface* kov, QObject* owner)
{
    ActionManagerInterface* actions = kov ? kov->actionManager() : nullptr;
    MainMenuInterface* menu = kov ? kov->mainMenu() : nullptr;
    if (!actions || !menu)
        return;
    // An id for which createAction returns null adds nothing, and the later ids still go in.
    const auto add = [&](const char* id) {
        if (QAction* action = actions->createAction(owner, QString::fromLatin1(id), QVariantHash()))
            menu->addAction(action);
    };
    add("AutoShowPanelsAction");
    // Each call appends a new separator, because the menu only skips an action that is already
    // listed.
    auto* separator = new QAction(owner);
    separator->setSeparator(true);
    menu->addAction(separator);
    add("logViewAction");
    add("ToolboxViewAction");
    add("PtzControlViewAction");
}

// Registers the built-in plug-in objects: the KovDeviceOvra device, the keyboard shortcut manager,
// and the quick access manager with its items. After that it loads the plug-ins from the
// "kovplugins" folder.
void registerPlugins(KovInterface* kov)
{
    QPluginManager* plugins = kov ? kov->plugins() : nullptr;
    if (!plugins)
        return;
    // Follows applicationFolder(), so a container's copy of the control looks beside that copy,
    // and a test with an override looks in the override's folder.
    const QString folder = applicationFolder() + QStringLiteral("/kovplugins");
    // The root behind the interface, null if it is no QObject; it is handed to KovDeviceOvra and
    // QQuickAccessManager.
    auto* rootObject = dynamic_cast<QObject*>(kov);

    auto* device = new KovDeviceOvra(rootObject);
    // Registered under the device's own object name; when refused, it is deleted here.
    if (!plugins->registerObject(device->objectName(), device))
        delete device;

    auto* shortcuts = new QActionShortcutManager(kov, QStringLiteral("keyboard"));
    // init() runs before registration, so the manager is set up by the time it is listed under
    // "ShortcutsKeyboard".
    shortcuts->init();
    if (!plugins->registerObject(QStringLiteral("ShortcutsKeyboard"), shortcuts))
        delete shortcuts;

    auto* quickAccess = new QQuickAccessManager(rootObject, kov);
    quickAccess->init();
    // An item the manager refuses is deleted here; all the items are registered before the manager
    // itself.
    const auto addItem = [&](const char* key, QuickAccessItemInterface* item) {
        if (!quickAccess->registerItem(QString::fromLatin1(key), item))
            delete item;
    };
    addItem("monitors", new QQuickAccessItemMonitors(kov));
    addItem("layouts", new QQuickAccessItemLayouts(kov));
    addItem("quickcurrent", new QQuickAccessItemCurrentWindow(kov));
    addItem("quickcurrenttab", new QQuickAccessItemCurrentTab(kov));
    addItem("quickcurrentdevice", new QQuickAccessItemCurrentDevice(kov));
    addItem("quickcurrentcamera", new QQuickAccessItemCurrentCamera(kov));
    addItem("quickcurrentaudio", new QQuickAccessItemCurrentAudio(kov));
    addItem("quickrecallpreset", new QQuickAccessItemRecallPreset(kov));
    addItem("quicksavepreset", new QQuickAccessItemSavePreset(kov));
    addItem("quickinputs", new QQuickAccessItemInputs(kov));
    addItem("quickoutputs", new QQuickAccessItemOutputs(kov));
    // Registered only after all its items are in place; when refused, it is deleted here.
    if (!plugins->registerObject(QStringLiteral("QuickAccessManager"), quickAccess))
        delete quickAccess;

    // Only files right in that folder, by absolute path; links are skipped.
    plugins->load(folder, kov);
}
