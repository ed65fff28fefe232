/*
 * Drives QNetworkManager through its life cycle with two recording plug-ins. LogLines collects
 * each log line as "message [id|address]". Calls records each plug-in callback together with the
 * thread that ran it. TestPlugin forwards connect, disconnect and exit to optional hooks, so a
 * test can use the scheduler and factories that init handed over. The tests check the order of
 * callbacks, the thread they run on, how registration behaves while running, and how stop copes
 * with pending tasks, open sockets and plug-ins that are still connected.
 */
#include "NetTestSupport.h"

#include "IfAppLog.h"
#include "IfMsgServer.h"
#include "IfMsgServerFactory.h"
#include "IfMsgSocketFactory.h"
#include "IfNetworkPlugin.h"
#include "IfTask.h"
#include "IfTaskScheduler.h"
#include "QCoreRefCounted.h"
#include "QCoreTask.h"
#include "QNetworkManager.h"
#include "TestTask.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <future>

using namespace nettest;

namespace {

// Keeps every message with its labels.
class LogLines final : public IfAppLog
{
public:
    // Only add and log keep anything; the other members answer empty or false, so trace output
    // never reaches the lines.
    bool query(const Uuid&, void**) override { return false; }
    void setTrace(bool) override {}
    void trace(const char*, const char*, const char*) override {}
    bool isTrace() override { return false; }
    void add(const QString& message, const QString& id, const QString& address) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The bracket form is what the tests compare against; an empty address gives
        // "[networkPlugins|]".
        m_lines.append(message + " [" + id + "|" + address + "]");
        m_changed.notify_all();
    }
    void log(const char* message, const char* id, const char* address) override
    {
        // log converts its arguments from UTF-8 and goes through add, so both entry points produce
        // identical lines.
        add(QString::fromUtf8(message), QString::fromUtf8(id), QString::fromUtf8(address));
    }
    bool check(bool condition, const char*) override { return condition; }
    int lines(QStringList*, int) override { return 0; }
    IfNotify* lineNotify() override { return nullptr; }

    bool waitFor(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate is checked under the lock before waiting, so lines already added count. It
        // returns false after kTimeout, which lets tests ASSERT on it.
        return m_changed.wait_for(lock, kTimeout, [&] { return m_lines.size() >= count; });
    }

    // The lines logged so far, one per line, taken out.
    std::string take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapping in an empty list means the next take sees only later lines; e.g. after two
        // lines the first take returns them joined by a newline and a second take returns an empty
        // string.
        return std::exchange(m_lines, QStringList()).join('\n').toStdString();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QStringList m_lines;
};

// Shared by the plug-ins of one test: what they were told, on which thread.
class Calls
{
public:
    void add(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
        // The thread is pushed at the same index as the call, so threads()[i] is the thread that
        // made calls()[i].
        m_threads.push_back(QThread::currentThread());
        m_changed.notify_all();
    }
    bool waitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kTimeout, [&] { return m_calls.size() >= count; });
    }
    std::vector<std::string> calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Returns a copy made under the lock, so the caller can iterate it while plug-ins keep
        // adding.
        return m_calls;
    }
    std::vector<QThread*> threads()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_calls;
    std::vector<QThread*> m_threads;
};

class TestPlugin : public IfNetworkPlugin
{
public:
    // Keeps a reference to calls and the raw name pointer; the fixture declares calls before a and
    // b, so calls outlives both plug-ins.
    TestPlugin(const char* name, Calls& calls) : m_name(name), m_calls(calls) {}

    const char* name() override { return m_name; }
    void init(IfTaskScheduler* scheduler, IfMsgSocketFactory* sockets, IfMsgServerFactory* servers) override
    {
        // Stored so the hooks can create sockets, servers and tasks later on the same thread.
        this->scheduler = scheduler;
        this->sockets = sockets;
        this->servers = servers;
        m_calls.add(std::string("init ") + m_name);
    }
    void connect() override
    {
        // The call is recorded before the hook runs, so the recorded order reflects entry into
        // each callback.
        m_calls.add(std::string("connect ") + m_name);
        if (onConnect)
            onConnect();
    }
    void disconnect() override
    {
        m_calls.add(std::string("disconnect ") + m_name);
        if (onDisconnect)
            onDisconnect();
    }
    void exit() override
    {
        m_calls.add(std::string("exit ") + m_name);
        if (onExit)
            onExit();
    }

    // These stay null until init has run.
    IfTaskScheduler* scheduler = nullptr;
    IfMsgSocketFactory* sockets = nullptr;
    IfMsgServerFactory* servers = nullptr;
    std::function<void()> onConnect;
    std::function<void()> onDisconnect;
    std::function<void()> onExit;

private:
    const char* m_name;
    Calls& m_calls;
};

class NetManagerTest : public ::testing::Test
{
protected:
    LogLines log;
    Calls calls;
    TestPlugin a{"A", calls};
    TestPlugin b{"B", calls};
    // Declared last, so it is destroyed first, before the plug-ins and the log it points to.
    QNetworkManager manager{&log};
};

TEST_F(NetManagerTest, PluginsHearEveryStepOnTheNetworkThreadInTheirOrder)
{
    manager.addPlugin(&a);
    manager.addPlugin(&b);
    manager.start();
    // Four lines means both "was added" and both "was initialized" lines have been logged, so
    // start has initialized both plug-ins.
    ASSERT_TRUE(log.waitFor(4));
    EXPECT_TRUE(manager.connectAll());
    EXPECT_TRUE(manager.disconnectAll());
    manager.stop();
    EXPECT_FALSE(manager.isRunning());

    // Connect and exit follow registration order, while disconnect runs in reverse order.
    EXPECT_EQ((std::vector<std::string>{"init A", "init B", "connect A", "connect B", "disconnect B", "disconnect A",
                                        "exit A", "exit B"}),
              calls.calls());
    // The manager is itself the QThread, so every callback ran on the network thread.
    for (QThread* thread : calls.threads())
        EXPECT_EQ(&manager, thread);
    // The lines are compared verbatim, spelling included; the connecting lines carry an empty
    // address, while the others carry Core.
    EXPECT_EQ((QStringList{"Network plugin: A was added [networkPlugins|Core]",
                           "Network plugin: B was added [networkPlugins|Core]",
                           "Network plugin: A was initialized [networkPlugins|Core]",
                           "Network plugin: B was initialized [networkPlugins|Core]",
                           "Connecting network plugins... [networkPlugins|]",
                           "Network plugins connected sucessfully. [networkPlugins|]",
                           "Disconnecting network plugins ... [networkPlugins|Core]",
                           "Network plugins disconnected sucessfully. [networkPlugins|]",
                           "Network plugin: A exited [networkPlugins|Core]",
                           "Network plugin: B exited [networkPlugins|Core]"}.join('\n').toStdString()),
              log.take());
}

TEST_F(NetManagerTest, RegistrationChangesWhileRunningAreIgnoredSilently)
{
    manager.addPlugin(&a);
    manager.start();
    // Waiting for "init A" makes sure the thread is running before the registration changes below.
    ASSERT_TRUE(calls.waitFor(1));
    log.take();
    manager.addPlugin(&b);
    manager.removePlugin(&a);
    // Only A is connected: the addition of B and the removal of A were both dropped while the
    // thread ran.
    EXPECT_TRUE(manager.connectAll());
    // Left connected, so the stop disconnects it before the thread ends.
    manager.stop();
    EXPECT_EQ((std::vector<std::string>{"init A", "connect A", "disconnect A", "exit A"}), calls.calls());
    // No line mentions B, so the ignored calls logged nothing either.
    EXPECT_EQ(std::string::npos, log.take().find("B"));

    // Once the thread has ended, plug-ins can be removed again, once.
    manager.removePlugin(&a);
    // A second removal of A, and a removal of B, which was never added, log nothing, so only one
    // "deleted" line appears.
    manager.removePlugin(&a);
    manager.removePlugin(&b);
    EXPECT_EQ((QStringList{"Network plugin: A was deleted [networkPlugins|Core]"}.join('\n').toStdString()), log.take());
}

TEST_F(NetManagerTest, ConnectAndDisconnectFailWhileTheThreadDoesNotRun)
{
    manager.addPlugin(&a);
    // Drops the "was added" line so that only the connect and disconnect lines remain.
    log.take();
    EXPECT_FALSE(manager.connectAll());
    EXPECT_FALSE(manager.disconnectAll());
    // Not even init ran, because start was never called.
    EXPECT_TRUE(calls.calls().empty());
    EXPECT_EQ((QStringList{"Connecting network plugins... [networkPlugins|]", "Connecting error ! [networkPlugins|]",
                           "Disconnecting network plugins ... [networkPlugins|Core]",
                           "Disconnecting error ! [networkPlugins|]"}.join('\n').toStdString()),
              log.take());
}

TEST_F(NetManagerTest, PluginSocketsServersAndTimersWorkOnTheNetworkThread)
{
    // On connect the plug-in serves on loopback, connects a socket to itself,
    // sends a frame and arms a timer; on disconnect it closes everything, so
    // that stop finds the socket service idle.
    Recorder recorder;
    QIfPtr<IfMsgServer> server;
    QIfPtr<IfMsgSocket> client;
    std::promise<QThread*> timerRan;
    a.onConnect = [&] {
        IfMsgServer* createdServer = nullptr;
        ASSERT_TRUE(a.servers->create(1, &recorder, &recorder, &createdServer, false));
        server.adopt(createdServer);
        quint16 port = 0;
        // A port found closed may be taken before listen, so up to five candidates are tried; if
        // every one fails, port stays 0 and the assertion ends the hook.
        for (int attempt = 0; attempt < 5 && !port; ++attempt) {
            const quint16 candidate = closedPort();
            if (server->listen("127.0.0.1", candidate))
                port = candidate;
        }
        ASSERT_NE(0, port);
        IfMsgSocket* createdClient = nullptr;
        ASSERT_TRUE(a.sockets->create(7, &recorder, &createdClient, false));
        client.adopt(createdClient);
        client->connect("127.0.0.1", port);
        client->send(5, "ping", 4);
        // A 20 ms delay puts the task on the scheduler's timer rather than its immediate queue;
        // the promise records the thread it ran on.
        a.scheduler->postDelayed(20, QIfPtr<IfTask>(new coretest::CountedTask([&] { timerRan.set_value(QThread::currentThread()); }))
                                         .get());
    };
    a.onDisconnect = [&] {
        // Accepted sockets are closed first, then the client and server, and the pointers are
        // reset so nothing is left open when stop checks the socket service.
        for (auto& entry : recorder.takeAccepted())
            entry.second->close();
        client->close();
        client.reset();
        server->close();
        server.reset();
    };
    manager.addPlugin(&a);
    manager.start();
    ASSERT_TRUE(manager.connectAll());
    ASSERT_TRUE(recorder.waitForFrames(1));
    EXPECT_EQ((Frame{5, "ping"}), recorder.frames()[0]);
    // The frame arrived on an accepted socket; the test expects that socket's id to be 1.
    EXPECT_EQ(1, recorder.framesWithIds()[0].first) << "the first accepted socket";
    auto timerThread = timerRan.get_future();
    ASSERT_EQ(std::future_status::ready, timerThread.wait_for(kTimeout));
    // The timer task ran on the network thread, not on the test thread.
    EXPECT_EQ(&manager, timerThread.get());
    ASSERT_TRUE(manager.disconnectAll());
    manager.stop();
    EXPECT_FALSE(manager.isRunning());
}

TEST_F(NetManagerTest, TasksQueuedAfterTheLoopEndedAreReleasedWithoutRunning)
{
    std::atomic<int> ran{0};
    std::atomic<int> destroyed{0};
    a.onExit = [&] {
        // Posted from exit, after the loop has ended; both tasks count their destructions into
        // destroyed.
        a.scheduler->post(QIfPtr<IfTask>(new coretest::CountedTask([&] { ++ran; }, &destroyed)).get());
        a.scheduler->postDelayed(0, QIfPtr<IfTask>(new coretest::CountedTask([&] { ++ran; }, &destroyed)).get());
    };
    manager.addPlugin(&a);
    manager.start();
    ASSERT_TRUE(calls.waitFor(1));
    manager.stop();
    // Both tasks were destroyed and neither ran, whether posted plainly or with a zero delay.
    EXPECT_EQ(2, destroyed.load());
    EXPECT_EQ(0, ran.load());
}

// A plug-in that stopped a long-delayed task on disconnect: the scheduler's
// timer was still armed for the task's old time, and stop waited for it.
TEST_F(NetManagerTest, StopDoesNotWaitForTheTimeOfAStoppedTask)
{
    struct Owner
    {
        void fire() { ++fired; }
        std::atomic<int> fired{0};
    } owner;
    std::unique_ptr<QCoreTask> task;
    a.onConnect = [&] {
        // Built on connect with the plug-in's scheduler, so it is started on the network thread.
        task = std::make_unique<QCoreTask>(a.scheduler);
        task->setMethod(&owner, &Owner::fire);
        // A one-hour delay, far beyond kTimeout, so a stop that waited for the armed time would
        // fail the check below.
        task->start(3600 * 1000);
    };
    a.onDisconnect = [&] { task->stop(); };
    // The task is released in exit, the plug-in's last callback.
    a.onExit = [&] { task.reset(); };
    manager.addPlugin(&a);
    manager.start();
    ASSERT_TRUE(manager.connectAll());
    ASSERT_TRUE(manager.disconnectAll());
    // Stop runs on another thread so that the test can bound its wait instead of hanging.
    auto stopped = std::async(std::launch::async, [&] { manager.stop(); });
    ASSERT_EQ(std::future_status::ready, stopped.wait_for(kTimeout));
    EXPECT_FALSE(manager.isRunning());
    EXPECT_EQ(0, owner.fired.load());
}

// Core stopped while its connection is up: the plug-ins still connected
// close their sockets first, once, and the thread ends at once.
TEST_F(NetManagerTest, StopDisconnectsPluginsThatAreStillConnected)
{
    Recorder recorder;
    // The peer listens, and the client connects to it on connect.
    RawPeer peer;
    QIfPtr<IfMsgSocket> client;
    a.onConnect = [&] {
        IfMsgSocket* created = nullptr;
        ASSERT_TRUE(a.sockets->create(1, &recorder, &created, false));
        client.adopt(created);
        client->connect("127.0.0.1", peer.port());
    };
    a.onDisconnect = [&] {
        client->close();
        client.reset();
    };
    manager.addPlugin(&a);
    manager.addPlugin(&b);
    manager.start();
    ASSERT_TRUE(manager.connectAll());
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(recorder.waitForState(IfMsgSocket::Connected));
    log.take();

    // Called twice; the expected calls hold one disconnect per plug-in, so the second call changes
    // nothing.
    manager.disconnectBeforeStop();
    manager.disconnectBeforeStop();
    auto stopped = std::async(std::launch::async, [&] { manager.stop(); });
    // Bounded by kStopWaitMs: with the socket already closed, stop must end sooner than its full
    // wait.
    ASSERT_EQ(std::future_status::ready, stopped.wait_for(std::chrono::milliseconds(QNetworkManager::kStopWaitMs)));
    EXPECT_FALSE(manager.isRunning());
    // The peer sees end of stream, so the client socket really was closed.
    EXPECT_TRUE(peer.readEof());
    EXPECT_EQ((std::vector<std::string>{"init A", "init B", "connect A", "connect B", "disconnect B", "disconnect A",
                                        "exit A", "exit B"}),
              calls.calls());
    // The disconnect lines appear once despite the two calls, and no connecting lines appear
    // because the log was taken before.
    EXPECT_EQ((QStringList{"Disconnecting network plugins ... [networkPlugins|Core]",
                           "Network plugins disconnected sucessfully. [networkPlugins|]",
                           "Network plugin: A exited [networkPlugins|Core]",
                           "Network plugin: B exited [networkPlugins|Core]"}.join('\n').toStdString()),
              log.take());
}

// A plug-in that leaves its server listening: stop waits a bounded time,
// says so, and ends the thread all the same.
TEST_F(NetManagerTest, StopEndsTheThreadAfterABoundedWaitWhenSomethingStillRuns)
{
    Recorder recorder;
    QIfPtr<IfMsgServer> server;
    a.onConnect = [&] {
        IfMsgServer* created = nullptr;
        ASSERT_TRUE(a.servers->create(1, &recorder, &recorder, &created, false));
        server.adopt(created);
        // Port 0 lets the system choose; with no onDisconnect hook, the server is still listening
        // at stop.
        ASSERT_TRUE(server->listen("127.0.0.1", 0));
    };
    manager.addPlugin(&a);
    manager.start();
    ASSERT_TRUE(manager.connectAll());
    ASSERT_TRUE(manager.disconnectAll());
    log.take();

    QElapsedTimer timer;
    timer.start();
    auto stopped = std::async(std::launch::async, [&] { manager.stop(); });
    ASSERT_EQ(std::future_status::ready, stopped.wait_for(kTimeout));
    // The wait lasted at least kStopWaitMs before stop gave up.
    EXPECT_GE(timer.elapsed(), qint64(QNetworkManager::kStopWaitMs));
    EXPECT_FALSE(manager.isRunning());
    // exit is still the last callback, even though stop ended its wait early.
    EXPECT_EQ("exit A", calls.calls().back());
    EXPECT_EQ((QStringList{"Network thread still busy 2000 ms after stop: its socket service is stopped "
                           "[networkPlugins|Core]",
                           "Network plugin: A exited [networkPlugins|Core]"}.join('\n').toStdString()),
              log.take());
    // Released only after the thread has ended, so the server stays open through the whole stop.
    server.reset();
}

TEST_F(NetManagerTest, QtCastByNameAnswersTheClassAndItsInterface)
{
    // Each known name returns the object's address as seen through that base; a name the manager
    // does not offer, such as IfTaskScheduler, returns nullptr.
    EXPECT_EQ(static_cast<void*>(&manager), manager.qt_metacast("QNetworkManager"));
    EXPECT_EQ(static_cast<void*>(static_cast<IfNetworkManager*>(&manager)), manager.qt_metacast("IfNetworkManager"));
    EXPECT_EQ(static_cast<void*>(static_cast<QThread*>(&manager)), manager.qt_metacast("QThread"));
    EXPECT_EQ(nullptr, manager.qt_metacast("IfTaskScheduler"));
}

} // namespace
