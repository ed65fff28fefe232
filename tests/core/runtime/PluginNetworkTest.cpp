// End to end through the built libcore.so, loaded by absolute path from a
// temporary application folder as the control loads it: a network plug-in
// from "/coreplugins" comes up with core, connects on the network thread to
// a message server named in the profile's settings when the profile
// connects, exchanges frames with it, and goes down with the connection and
// with core, which ends every thread it started.
#include "NetTestSupport.h"
#include "PluginTestSupport.h"

#include "IfApp.h"
#include "IfConnectionManager.h"
#include "IfCoreDll.h"
#include "IfMsgServer.h"
#include "QMsgServerFactory.h"

#include <QLibrary>
#include <QSettings>

#include <mutex>

using namespace plugintest;

namespace {

int threadCount()
{
    return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// Answers every "hello <profile>" with "welcome <profile>"; keeps what it
// got. Runs on the server's own socket-service thread.
class WelcomePeer final : public IfMsgServerObserver, public IfMsgSocketObserver
{
public:
    void onConnection(int, IfMsgSocket* socket) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sockets.emplace_back(socket);
    }
    void onState(int, int) override {}
    void onData(int socketId, quint32 type, const void* data, quint32 length) override
    {
        const std::string payload(static_cast<const char*>(data), length);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back({type, payload});
        const std::string hello = "hello ";
        if (type != 1 || payload.compare(0, hello.size(), hello) != 0)
            return;
        const std::string welcome = "welcome " + payload.substr(hello.size());
        for (auto& socket : m_sockets)
            if (socket->id() == socketId)
                socket->send(2, welcome.data(), quint32(welcome.size()));
    }

    std::vector<nettest::Frame> frames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    // On the server's thread.
    void closeAll()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& socket : m_sockets)
            socket->close();
        m_sockets.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<QIfPtr<IfMsgSocket>> m_sockets;
    std::vector<nettest::Frame> m_frames;
};

} // namespace

TEST(PluginNetwork, APluginFromCorepluginsTalksToItsServerWhileTheProfileIsConnected)
{
    const int threadsBefore = threadCount();
    AppFolder folder;
    const QDir built(KOV_APP_DIR);
    for (const QString& name : built.entryList({"*.so"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(built.filePath(name), folder.path() + "/" + name)) << qPrintable(name);
    folder.addTestPlugin("loopback");

    // The server the plug-in is to reach, on a socket service of the test's own.
    WelcomePeer peer;
    quint16 port = 0;
    {
        nettest::NetThread serverThread;
        QMsgServerFactory factory(serverThread.context());
        QIfPtr<IfMsgServer> server;
        serverThread.call([&] {
            IfMsgServer* created = nullptr;
            if (factory.create(1, &peer, &peer, &created, false))
                server.adopt(created);
            for (int attempt = 0; server && attempt < 5 && !port; ++attempt) {
                const quint16 candidate = nettest::closedPort();
                if (server->listen("127.0.0.1", candidate))
                    port = candidate;
            }
            return 0;
        });
        ASSERT_NE(0, port);

        // The plug-in finds its server in the profile's local settings.
        const QString settingsPath = folder.path() + "/settings";
        QSettings(settingsPath + "/core/local/site1/loopback.ini", QSettings::IniFormat)
            .setValue("loopback/port", port);

        QLibrary library(folder.path() + "/core");
        ASSERT_TRUE(library.load()) << qPrintable(library.errorString());
        auto coreDll = reinterpret_cast<IfCoreDll* (*)()>(library.resolve("coreDll"));
        ASSERT_NE(nullptr, coreDll);
        IfCoreDll* dll = coreDll();
        ASSERT_TRUE(dll->start(folder.path(),
                               {"kov", "-log_path", folder.path() + "/logs", "-settings_path", settingsPath}, 0));
        IfApp* app = dll->app();
        ASSERT_NE(nullptr, app);
        LogTail tail(app->log());
        ASSERT_TRUE(tail.waitFor(" | Core app started."));
        ASSERT_TRUE(tail.waitFor("networkPlugins | Network plugin: loopback was initialized"));
        EXPECT_TRUE(isLoaded(folder.plugin("libloopbackplugin.so")));

        IfConnectionManager* connection = app->connectionManager();
        ASSERT_TRUE(connection->connect("site1", "operator", "secret"));
        EXPECT_TRUE(tail.waitFor("loopback | received 2 welcome site1 [network]")) << tail.entries().join("\n").toStdString();
        EXPECT_EQ((std::vector<nettest::Frame>{{1, "hello site1"}}), peer.frames());

        ASSERT_TRUE(connection->disconnect());
        EXPECT_TRUE(inOrder(tail.entries(),
                            {"loopback | disconnect [network]", "loopback | saveSettings valid [core]"}));
        // Saved under the profile while it was still current.
        EXPECT_EQ(1, QSettings(settingsPath + "/core/local/site1/loopback.ini", QSettings::IniFormat)
                         .value("loopback/exchanged")
                         .toInt());

        dll->stop();
        EXPECT_EQ(nullptr, dll->app());
        EXPECT_FALSE(isLoaded(folder.plugin("libloopbackplugin.so")));
        library.unload();

        serverThread.call([&] {
            peer.closeAll();
            server->close();
            server.reset();
            return 0;
        });
    }
    // Core's threads (task scheduler, network, pools) and the server's are gone.
    EXPECT_TRUE(waitUntil([&] { return threadCount() == threadsBefore; }))
        << threadCount() << " threads instead of " << threadsBefore;
}
