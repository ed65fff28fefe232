// The application object with a network plug-in from "/coreplugins": what
// its start, connection and stop steps do, in which order and thread, read
// from the core log.
#include "PluginTestSupport.h"

#include "IfConnectionManager.h"
#include "IfNotify.h"
#include "QApp.h"
#include "QCoreCallbackDirectEmpty.h"
#include "QCoreSettingsManager.h"
#include "QIfPtr.h"

#include <QThread>

#include <gtest/gtest.h>

#include <vector>

using namespace plugintest;

namespace {

// Logs each notification of the connection manager under the id "test".
struct NotifyLogger
{
    // Borrowed from the application, so these entries interleave with the plug-ins' entries in one
    // log.
    IfAppLog* log;
    void connected() { log->add("connected", "test", QString()); }
    void disconnecting() { log->add("disconnecting", "test", QString()); }
    void changed() { log->add("changed", "test", QString()); }
};

using Callback = QCoreCallbackDirectEmpty<NotifyLogger>;

} // namespace

TEST(ConnectionApp, PluginsAndTheNetworkComeUpAndGoDownWithTheConnectionInOrder)
{
    // A temporary application folder holding two test plug-ins, each of which logs its own steps.
    AppFolder folder;
    folder.addTestPlugin("loopback");
    folder.addTestPlugin("alpha");
    // The log and settings paths point inside the temporary folder.
    QApp app(folder.path(),
             {"kov", "-log_path", folder.path() + "/logs", "-settings_path", folder.path() + "/settings"}, 0);
    LogTail tail(app.log());
    // Starting the scheduler thread begins the core start-up; the two waits cover the core thread
    // and the network thread, which finish independently.
    app.taskSchedulerThread()->start(QThread::InheritPriority);
    ASSERT_TRUE(tail.waitFor(" | Core app started."));
    ASSERT_TRUE(tail.waitFor("networkPlugins | Network plugin: loopback was initialized"));

    const QStringList started = tail.entries();
    // The core thread's steps; the network thread starts its plug-in meanwhile.
    EXPECT_TRUE(inOrder(started, {" | Starting core app ...", "alpha | init " + folder.plugins(),
                                  "corePlugins | alpha: was successfully loaded",
                                  "networkPlugins | Network plugin: loopback was added", "loopback | init [core]",
                                  "corePlugins | loopback: was successfully loaded", "alpha | start",
                                  "loopback | start [core]", " | Core app started."}));
    // The network thread's steps are checked as a separate sequence, because they interleave
    // freely with the core thread's steps.
    EXPECT_TRUE(inOrder(started, {"networkPlugins | Network plugin: loopback was added",
                                  "loopback | network init [network]",
                                  "networkPlugins | Network plugin: loopback was initialized"}));

    // Each callback below ties one of the connection manager's notifications to one logger method.
    NotifyLogger logger{app.log()};
    IfConnectionManager* connection = app.connectionManager();
    std::vector<QIfPtr<IfCallback>> callbacks = {
        QIfPtr<IfCallback>(new Callback(connection->connectedNotify(), &logger, &NotifyLogger::connected)),
        QIfPtr<IfCallback>(new Callback(connection->disconnectingNotify(), &logger, &NotifyLogger::disconnecting)),
        QIfPtr<IfCallback>(new Callback(connection->changeNotify(), &logger, &NotifyLogger::changed))};
    // Cast to the concrete settings manager to ask which profile is current.
    auto* settings = static_cast<QCoreSettingsManager*>(app.settingsManager());

    // Two rounds show that connect and disconnect can be repeated with the same results.
    for (int round = 0; round < 2; ++round) {
        // Only the entries added after this count are compared, so each round is checked on its
        // own.
        const int before = tail.entries().size();
        // The exact comparison right after connect returns expects every step to be logged by
        // then, including the network thread's.
        ASSERT_TRUE(connection->connect("site1", "operator", "secret")) << round;
        // The profile is current before the plug-ins load their settings.
        EXPECT_EQ((QStringList{"alpha | loadSettings", "loopback | loadSettings valid [core]",
                               "pluginCoreCmdClient | load settings", "pluginCoreDeviceOvra | load settings",
                               "networkPlugins | Connecting network plugins...", "loopback | connect [network]",
                               "networkPlugins | Network plugins connected sucessfully.", "test | connected",
                               "test | changed"}),
                  tail.entries().mid(before))
            << round;
        EXPECT_TRUE(settings->isCurrentProfile("site1"));

        // Entries added by the disconnect are counted from here.
        const int connected = tail.entries().size();
        ASSERT_TRUE(connection->disconnect()) << round;
        // The reverse; the profile stays current until the plug-ins saved.
        EXPECT_EQ((QStringList{"test | disconnecting", "networkPlugins | Disconnecting network plugins ...",
                               "loopback | disconnect [network]",
                               "networkPlugins | Network plugins disconnected sucessfully.",
                               "pluginCoreDeviceOvra | save settings", "pluginCoreCmdClient | save settings", "loopback | saveSettings valid [core]", "alpha | saveSettings", "test | changed"}),
                  tail.entries().mid(connected))
            << round;
        // The profile is no longer current once the disconnect returns.
        EXPECT_FALSE(settings->isCurrentProfile("site1"));
    }

    // Every callback is detached from its notification before the application stops.
    for (auto& callback : callbacks)
        static_cast<Callback*>(callback.get())->disconnect();
    // Only the shutdown entries are compared below.
    const int running = tail.entries().size();
    app.stopTaskScheduler();
    // The built-in plug-ins take part by their names and their network
    // plug-ins by the order they were added in.
    EXPECT_EQ((QStringList{" | Stopping core app ...", "pluginCoreDeviceOvra | stopped", "pluginCoreCmdClient | stopped", "loopback | stop [core]",
                           "alpha | stop", "networkPlugins | Network plugin: CmdClientConnectionManager exited",
                           "networkPlugins | Network plugin: OvraConnectionManager exited",
                           "loopback | network exit [network]", "networkPlugins | Network plugin: loopback exited",
                           "networkPlugins | Network plugin: OvraConnectionManager was deleted",
                           "pluginCoreDeviceOvra | exited", "corePlugins | pluginCoreDeviceOvra: exited",
                           "networkPlugins | Network plugin: CmdClientConnectionManager was deleted",
                           "pluginCoreCmdClient | exited", "corePlugins | pluginCoreCmdClient: exited",
                           "loopback | exit [core]", "networkPlugins | Network plugin: loopback was deleted",
                           "corePlugins | loopback: exited", "alpha | exit", "corePlugins | alpha: exited",
                           " | Core app stopped ..."}),
              tail.entries().mid(running));
    // Stopping the scheduler also ends the network manager thread.
    EXPECT_TRUE(app.networkManagerThread()->isFinished());
    // The loopback plug-in's library is no longer loaded after shutdown.
    EXPECT_FALSE(isLoaded(folder.plugin("libloopbackplugin.so")));
}
