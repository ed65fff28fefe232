#include "KovRegistrations.h"

#include "IfApp.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "KovInterface.h"
#include "QIfPtr.h"
#include "QKovArchivePlayerView.h"
#include "QLogView.h"
#include "QViewFactory.h"
#include "QVideoLayerBackground.h"
#include "QVideoLayerCamera.h"
#include "QVideoLayerFactoryDefault.h"
#include "QVideoRendererGlFactory.h"
#include "QViewManager.h"
#include "VideoDisplayFactoryInterface.h"

#include <QCoreApplication>

namespace {

// The context the root's texts are translated in.
const char* const TranslationContext = "QKov";

template <class T>
ViewFactoryInterface* viewFactory(KovInterface* kov, int flags)
{
    return new QViewFactory<T>(kov, flags);
}

template <class T>
VideoLayerFactoryInterface* layerFactory()
{
    return new QVideoLayerFactoryDefault<T>;
}

QString rootText(const char* text)
{
    return QCoreApplication::translate(TranslationContext, text);
}

} // namespace

const QVector<ViewRegistration>& viewRegistrations()
{
    // LATER (view classes of later issues): each row's factory is filled in
    // by the issue that builds its class ("layout" and "layoutGroup" through
    // QGridViewFactory); rows without one are not registered.
    static const QVector<ViewRegistration> table = {
        {"LiveView", "Main", QT_TRANSLATE_NOOP("QKov", "Live View"), true, "live", 4, nullptr},
        {"ArchView", "Main", QT_TRANSLATE_NOOP("QKov", "Archive browser"), true, "browse", 36, nullptr},
        {"ConfigView", "Main", QT_TRANSLATE_NOOP("QKov", "Configuration"), true, "config", 4, nullptr},
        {"WebView", "Other", QT_TRANSLATE_NOOP("QKov", "Web browser"), true, "web", 7, nullptr},
        {"ToolAreaView", "Other", QT_TRANSLATE_NOOP("QKov", "Toolbar"), true, "toolbar", 11, nullptr},
        {"EmapView", "Other", QT_TRANSLATE_NOOP("QKov", "E-map"), true, "emap", 15, nullptr},
        {"LogView", "Other", QT_TRANSLATE_NOOP("QKov", "Logs"), true, "log", 7, &viewFactory<QLogView>},
        {"GridLayoutManager", "Other", QT_TRANSLATE_NOOP("QKov", "Layouts"), true, "layout", 9, nullptr},
        {"ToolboxView", "Other", QT_TRANSLATE_NOOP("QKov", "UI toolbox"), true, "toolbox", 9, nullptr},
        {"ArchPlayerView", "Other", QT_TRANSLATE_NOOP("QKov", "Archive"), true, "archive", 59, &viewFactory<QKovArchivePlayerView>},
        {"video", "", "", false, "view", 51, nullptr},
        {"ConnectionBeginView", "", "", false, "windows", 0, nullptr},
        {"ConnectionEndView", "", "", false, "windows", 0, nullptr},
        {"ConnectionView", "", "", false, "", 0, nullptr},
        {"layout", "", "", false, "windows", 0, nullptr},
        {"layoutGroup", "", "", false, "windows", 0, nullptr},
        {"MainView", "", "", false, "", 56, nullptr},
        {"WindowMainView", "", "", false, "", 60, nullptr},
        {"GeneralConfigView", "", "", false, "", 0, nullptr},
        {"ShortcutConfigView", "", "Shortcuts", false, "view", 0, nullptr},
        {"SchedulerConfigView", "", "", false, "", 0, nullptr},
        {"SchedulerOutputEventConfig", "", "", false, "", 0, nullptr},
        {"SchedulerOutputActionConfig", "", "", false, "", 0, nullptr},
        {"VideoMotionConfig", "", "", false, "", 0, nullptr},
        {"VideoNoSignalConfig", "", "", false, "", 0, nullptr},
        {"SchedulerInputEventConfig", "", "", false, "", 0, nullptr},
        {"SchedulerNoDeviceConfig", "", "", false, "", 0, nullptr},
        {"SchedulerDatesEventConfig", "", "", false, "", 0, nullptr},
        {"TimeTableEventConfig", "", "", false, "", 0, nullptr},
        {"SchedulerPtzPresetActionConfig", "", "", false, "", 0, nullptr},
        {"SchedulerPtzPresetsActionConfig", "", "", false, "", 0, nullptr},
        {"SchedulerStartProgramActionConfig", "", "", false, "", 0, nullptr},
        {"SchedulerLayoutActionConfig", "", "", false, "", 0, nullptr},
        {"SchedulerMessageActionConfig", "", "", false, "", 0, nullptr},
        {"SchedulerAudioActionConfig", "", "", false, "", 0, nullptr},
        {"SchedulerPlaySoundActionConfig", "", "", false, "", 0, nullptr},
    };
    return table;
}

void registerViews(KovInterface* kov)
{
    QViewManager* views = kov ? kov->views() : nullptr;
    if (!views)
        return;
    for (const ViewRegistration& row : viewRegistrations()) {
        if (!row.makeFactory)
            continue;
        ViewFactoryInterface* factory = row.makeFactory(kov, row.flags);
        const QString text = row.translated ? rootText(row.text) : QString::fromLatin1(row.text);
        if (!views->registerView(QString::fromLatin1(row.type), QString::fromLatin1(row.category), text,
                                 QString::fromLatin1(row.icon), factory))
            delete factory;
    }
}

void registerConfigPages(KovInterface* kov)
{
    IfApp* app = kov ? kov->app() : nullptr;
    if (!app)
        return;
    IfDeviceInfo* out = nullptr;
    app->deviceManager()->device(QStringLiteral("kov"), &out);
    QIfPtr<IfDeviceInfo> device;
    device.adopt(out);
    if (!device)
        return;
    device->setText(QStringLiteral("KOV"));
    device->addExtraItem(QStringLiteral("ShortcutConfigView"), rootText(QT_TRANSLATE_NOOP("QKov", "Keyboard shortcuts")),
                         QStringLiteral("keyboard"));
    device->addExtraItem(QStringLiteral("GeneralConfigView"), rootText(QT_TRANSLATE_NOOP("QKov", "General settings")),
                         QStringLiteral("config"));
    device->addExtraItem(QStringLiteral("SchedulerConfigView.scheduler.kov"),
                         rootText(QT_TRANSLATE_NOOP("QKov", "Task scheduler")), QStringLiteral("scheduler"));
}

const QVector<VideoLayerRegistration>& videoLayerRegistrations()
{
    // LATER (video layer classes of later issues): each row's factory
    // (layerFactory<its class>) is filled in by the issue that builds the
    // layer; rows without one are not registered.
    static const QVector<VideoLayerRegistration> table = {
        {10, "background", &layerFactory<QVideoLayerBackground>},
        {20, "camera", &layerFactory<QVideoLayerCamera>},
        {25, "channel editor", nullptr},
        {30, "text", nullptr},
        {40, "PTZ", nullptr},
        {50, "zoom", nullptr},
        {60, "grid editor", nullptr},
        {90, "context information", nullptr},
        {100, "actions", nullptr},
    };
    return table;
}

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
