// The built-in Ovra device plug-in: what its initialisation registers, and
// the log lines of its life in a real core run.

#include "IfMsgBase.h"
#include "IfPluginManager.h"
#include "OvraLiveSupport.h"
#include "QPluginCoreDeviceOvra.h"

#include <QRegularExpression>

using namespace ovratest;

namespace {

// An object that is no application.
class NotAnApp final : public IfApp
{
public:
    // Every interface is refused, and out is cleared when given, so nothing can be reached through
    // this object.
    bool query(const Uuid&, void** out) override
    {
        if (out)
            *out = nullptr;
        return false;
    }
    // Every service accessor returns null as well, so no part of an application is available here.
    IfCmdLine* cmdLine() override { return nullptr; }
    IfAppLog* log() override { return nullptr; }
    IfPluginManager* pluginManager() override { return nullptr; }
    IfObjectManager* objectManager() override { return nullptr; }
    IfTaskQueue* threadPoolCpu() override { return nullptr; }
    IfTaskQueue* threadPoolTask() override { return nullptr; }
    IfTaskScheduler* taskScheduler() override { return nullptr; }
    IfFrameAllocator* frameAllocator() override { return nullptr; }
    IfConnectionManager* connectionManager() override { return nullptr; }
    IfSettingsManager* settingsManager() override { return nullptr; }
    IfIoManager* ioManager() override { return nullptr; }
    IfDeviceManager* deviceManager() override { return nullptr; }
    IfSchedulerItemFactory* schedulerItemFactory() override { return nullptr; }
    IfNetworkManager* networkManager() override { return nullptr; }
    IfArchive* archive() override { return nullptr; }
    QThread* taskSchedulerThread() override { return nullptr; }
    QThread* networkManagerThread() override { return nullptr; }
};

QStringList pluginLines(const QString& logFolder)
{
    // Reads log1.txt in the given folder as Latin-1 and splits it on CRLF.
    QFile file(logFolder + "/log1.txt");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // "| id | address | text", the id and address padded; the address is empty.
    const QRegularExpression pattern("\\| pluginCoreDeviceOvra +\\| +\\| (.*)$");
    QStringList lines;
    // Any line that names the plugin but does not match the pattern fails the test, so a change in
    // the column layout is caught rather than skipped.
    for (const QString& line : QString::fromLatin1(file.readAll()).split("\r\n")) {
        const QRegularExpressionMatch match = pattern.match(line);
        if (match.hasMatch())
            lines.append(match.captured(1));
        else
            EXPECT_FALSE(line.contains("| pluginCoreDeviceOvra ")) << line.toStdString();
    }
    return lines;
}

} // namespace

TEST(OvraPlugin, AnObjectThatIsNoApplicationIsRefused)
{
    QPluginCoreDeviceOvra plugin;
    NotAnApp notAnApp;
    EXPECT_EQ(std::wstring(L"pluginCoreDeviceOvra"), plugin.name());
    // Initialisation is expected to fail when given this object.
    EXPECT_FALSE(plugin.init(&notAnApp, L"/nowhere"));
    // Nothing was built, so nothing is logged or deleted.
    plugin.start();
    plugin.exit();
    // out starts non-null so the test can see that the refused query sets it to null.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_FALSE(plugin.query(IfApp::IID, &out));
    EXPECT_EQ(nullptr, out);
    // A query for IfPlugin hands back the plugin itself, cast to IfPlugin.
    ASSERT_TRUE(plugin.query(IfPlugin::IID, &out));
    EXPECT_EQ(static_cast<IfPlugin*>(&plugin), out);
}

TEST(OvraPlugin, RegistersItsMessagesAndLogsEveryStep)
{
    QStringList lines;
    {
        // The core lives in this block; its log lines are read after stop() and before it is
        // destroyed.
        LiveCore core;
        EXPECT_TRUE(core.app().pluginManager()->names().contains("pluginCoreDeviceOvra"));
        const char* names[] = {"PtzMoveMsg", "PtzZoomMsg", "PtzFocusMsg", "PtzIrisMsg", "PtzPresetSaveMsg",
                               "PtzPresetRecallMsg", "SetPresetNameMsg", "DelPresetNameMsg", "CreatePtzPanoramaMsg",
                               "StopCreatingPtzPanoramaMsg", "GetOvraServerList", "SetOvraServerList",
                               "GetOvraServerStates", "GetCameraInfo", "SetCameraInfo", "SetOutput", "PtzCmd",
                               "GetPtzPanoramaCmd"};
        // Each registered name must be allocatable, and the message must report that same name.
        for (const char* name : names) {
            void* out = nullptr;
            ASSERT_TRUE(core.app().ioManager()->allocate(name, &out)) << name;
            QIfPtr<IfMsgBase> message;
            message.adopt(static_cast<IfMsgBase*>(out));
            EXPECT_STREQ(name, message->name());
        }
        void* out = nullptr;
        // This name is not among those registered, so allocation must fail.
        EXPECT_FALSE(core.app().ioManager()->allocate("OvraSetVideoSizeMsg", &out));

        // With no server list the connection brings up nothing, and the
        // list still answers.
        ASSERT_TRUE(core.connect());
        // With no server list, the server states answer with an empty list.
        EXPECT_EQ(QStringList(), core.serverStates());
        // The disconnect and second connect produce the second load/save pair in the expected
        // lines.
        ASSERT_TRUE(core.app().connectionManager()->disconnect());
        ASSERT_TRUE(core.connect());
        core.stop();
        lines = pluginLines(core.logPath());
    }
    // The expected lines are initialized and started, then two load settings/save settings pairs
    // from the two connects, then stopped and exited.
    const QStringList expected = {"initialized",   "started",       "load settings", "save settings",
                                  "load settings", "save settings", "stopped",       "exited"};
    EXPECT_EQ(expected, lines);
}
