/*
 * Tests QObjectProxyObserver: attaching it to a proxy service directly or by name through an
 * object manager, dispatching sent messages to one handler per interface on the observer's task
 * queue, and cancelling or releasing what waits when nothing handles it, when it detaches or when
 * it is destroyed. TestService plays the proxy's provider side, and its send hands each message to
 * the attached observer's handle. ProxyProvider records every handled message in a mutex-guarded
 * journal, with a wait condition so tests on a real scheduler thread can wait for a count. Most
 * tests use ManualTaskQueue, so queued dispatch runs only when runAll is called.
 */
#include "IfObjectManager.h"
#include "IfObjectProxyService.h"
#include "ManualTaskQueue.h"
#include "MsgTestTypes.h"
#include "QCoreRefCounted.h"
#include "QCoreTaskScheduler.h"
#include "QIfPtr.h"
#include "QObjectProxyObserver.h"
#include "QueryAnswer.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace msgtest;

namespace {

// Test-only proxy service: the proxy's provider side, with the client's
// send, as the object manager's proxies behave.
class TestService final : public QCoreRefCounted<IfObjectProxyService>
{
public:
    // A null out is refused before anything is written; the two known ids hand out a counted
    // pointer to this, and any other id goes to QueryAnswer::refuse.
    bool query(const Uuid& id, void** out) override
    {
        if (!out)
            return false;
        if (id == IfUnknownObject::IID || id == IfObjectProxyService::IID)
            return QueryAnswer::giveCounted<IfObjectProxyService>(out, this);
        return QueryAnswer::refuse(out);
    }
    // Takes a provider only when it is non-null, none is attached yet and refuse is unset, so a
    // second attach fails whether it names the same provider or another; no reference to the
    // provider is taken here.
    bool attach(IfObjectProxyObserver* provider) override
    {
        QMutexLocker lock(&m_mutex);
        if (!provider || m_provider || refuse)
            return false;
        m_provider = provider;
        return true;
    }
    bool detach() override
    {
        QMutexLocker lock(&m_mutex);
        if (!m_provider)
            return false;
        m_provider = nullptr;
        return true;
    }
    bool publish(void*) override { return false; }

    // With a provider attached, its handle runs on the sender's thread while the lock is held;
    // without one, the lock is released first and the message is cancelled, which is how a
    // detached proxy answers.
    void send(IfMsgBase* message)
    {
        QMutexLocker lock(&m_mutex);
        if (m_provider) {
            m_provider->handle(message);
            return;
        }
        lock.unlock();
        message->cancel();
    }

    IfObjectProxyObserver* provider()
    {
        QMutexLocker lock(&m_mutex);
        return m_provider;
    }

    // Set by a test to make attach fail, so it can check that a refused attach leaves the
    // service's reference count unchanged.
    bool refuse = false;

private:
    QMutex m_mutex;
    IfObjectProxyObserver* m_provider = nullptr;
};

// Test-only object manager: finds registered objects by name, builds nothing.
class TestManager final : public IfObjectManager
{
public:
    // Releases the reference registerObject took for each stored object.
    ~TestManager()
    {
        for (IfUnknownObject* object : m_objects)
            object->decRef();
    }
    bool query(const Uuid&, void**) override { return false; }
    QStringList objectNames() override { return m_objects.keys(); }
    bool contains(const QString& name) override { return m_objects.contains(name); }
    // A duplicate name is refused before any reference is taken; otherwise the manager keeps one
    // reference, the "manager's" one counted in AttachesByNameThroughTheObjectManager.
    bool registerObject(const QString& name, IfUnknownObject* object) override
    {
        if (m_objects.contains(name))
            return false;
        object->incRef();
        m_objects.insert(name, object);
        return true;
    }
    // An unknown name is answered through QueryAnswer::refuse; a known one lets the object answer
    // for itself.
    bool queryObject(const QString& name, const Uuid& id, void** out) override
    {
        IfUnknownObject* object = m_objects.value(name);
        if (!object)
            return QueryAnswer::refuse(out);
        return object->query(id, out);
    }
    bool queryObject(const QString& name, void** out) override
    {
        return queryObject(name, IfUnknownObject::IID, out);
    }
    // The manager lives on the test's stack, so its own counting is fixed and never frees it.
    int incRef() override { return 1; }
    int decRef() override { return 1; }

private:
    QHash<QString, IfUnknownObject*> m_objects;
};

// One journal entry: which handler ran, the source it was given, the message's name() and the
// thread it ran on.
struct Served
{
    std::string handler;
    int source;
    std::string type;
    QThread* thread;
};

// A provider with handlers for a one-way message, one command and, when
// asked, every other command.
class ProxyProvider : public QObjectProxyObserver
{
public:
    // Source 7 given to the base is what every handler is expected to receive; fallback adds the
    // IfCmdBase handler that takes commands with no handler of their own.
    ProxyProvider(IfTaskQueue* queue, bool fallback) : QObjectProxyObserver(queue, 7)
    {
        EXPECT_TRUE(addHandler(this, &ProxyProvider::onPtzMove));
        EXPECT_TRUE(addHandler(this, &ProxyProvider::onLogin));
        if (fallback) {
            EXPECT_TRUE(addHandler(this, &ProxyProvider::onCommand));
        }
    }

    void onPtzMove(int source, IfPtzMoveMsg* message)
    {
        add({"ptz", source, message->name(), QThread::currentThread()});
    }
    void onLogin(int source, IfLoginCmd* command)
    {
        // Completed before it is journaled: the test reads the state once
        // the journal shows the call.
        command->complete(true);
        add({"login", source, command->name(), QThread::currentThread()});
    }
    // Completes with false, so a test can tell a command served by the fallback (Failed) from one
    // served by onLogin (Succeeded).
    void onCommand(int source, IfCmdBase* command)
    {
        command->complete(false);
        add({"command", source, command->name(), QThread::currentThread()});
    }

    std::vector<Served> served()
    {
        QMutexLocker lock(&m_journalMutex);
        return m_served;
    }

    // Loops because one wake may come after several entries or spuriously; each wait is capped at
    // 10 s and a timeout returns false.
    bool waitFor(size_t count)
    {
        QMutexLocker lock(&m_journalMutex);
        while (m_served.size() < count) {
            if (!m_changed.wait(&m_journalMutex, 10000))
                return false;
        }
        return true;
    }

private:
    void add(Served entry)
    {
        QMutexLocker lock(&m_journalMutex);
        m_served.push_back(entry);
        m_changed.wakeAll();
    }

    QMutex m_journalMutex;
    QWaitCondition m_changed;
    std::vector<Served> m_served;
};

// The tests later expect refCount 1 for a message nobody else holds, so this pointer carries the
// only reference.
template <class T>
QIfPtr<T> make()
{
    return QIfPtr<T>(new T);
}

// A refused attach keeps no reference (count stays 1); a successful one adds exactly one (2), and
// detach gives it back.
TEST(ProxyObserverTest, AttachesToOneServiceAtATime)
{
    ManualTaskQueue queue;
    QIfPtr<TestService> service(new TestService), other(new TestService), refusing(new TestService);
    refusing->refuse = true;
    ProxyProvider provider(&queue, false);

    EXPECT_FALSE(provider.attach(static_cast<IfObjectProxyService*>(nullptr)));
    EXPECT_FALSE(provider.attach(refusing.get()));
    EXPECT_EQ(refusing->refCount(), 1);
    EXPECT_FALSE(provider.detach());

    ASSERT_TRUE(provider.attach(service.get()));
    EXPECT_EQ(service->provider(), &provider);
    EXPECT_EQ(service->refCount(), 2);
    EXPECT_FALSE(provider.attach(service.get()));
    EXPECT_FALSE(provider.attach(other.get()));
    EXPECT_EQ(other->provider(), nullptr);

    EXPECT_TRUE(provider.detach());
    EXPECT_EQ(service->provider(), nullptr);
    EXPECT_EQ(service->refCount(), 1);
    EXPECT_FALSE(provider.detach());
    EXPECT_TRUE(provider.attach(other.get()));
}

// A missing name and a null manager both fail; the successful attach adds the observer's reference
// to the two already held.
TEST(ProxyObserverTest, AttachesByNameThroughTheObjectManager)
{
    ManualTaskQueue queue;
    TestManager manager;
    QIfPtr<TestService> service(new TestService);
    manager.registerObject("object.Scheduler", service.get());
    ProxyProvider provider(&queue, false);

    EXPECT_FALSE(provider.attach(&manager, "object.Missing"));
    EXPECT_FALSE(provider.attach(nullptr, "object.Scheduler"));
    ASSERT_TRUE(provider.attach(&manager, "object.Scheduler"));
    EXPECT_EQ(service->provider(), &provider);
    // The manager's, the test's and the observer's reference.
    EXPECT_EQ(service->refCount(), 3);
    EXPECT_FALSE(provider.attach(&manager, "object.Scheduler"));
    provider.detach();
    EXPECT_EQ(service->refCount(), 2);
}

// A real scheduler thread: handlers must run on it, in send order, each with source 7.
TEST(ProxyObserverTest, DispatchesByInterfaceOnTheObserversQueue)
{
    QCoreTaskScheduler scheduler;
    scheduler.start();
    QIfPtr<TestService> service(new TestService);
    {
        ProxyProvider provider(&scheduler, true);
        ASSERT_TRUE(provider.attach(service.get()));

        auto ptz = make<QPtzMoveMsg>();
        auto login = make<QLoginCmd>();
        auto tasks = make<QGetSchedulerTasks>();
        service->send(ptz.get());
        service->send(login.get());
        service->send(tasks.get()); // no handler of its own: the IfCmdBase one

        // Handlers run on the scheduler thread, so the journal is awaited before it is read.
        ASSERT_TRUE(provider.waitFor(3));
        const auto served = provider.served();
        const std::vector<std::string> handlers{"ptz", "login", "command"};
        const std::vector<std::string> types{"PtzMoveMsg", "LoginCmd", "GetSchedulerTasks"};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(served[i].handler, handlers[i]);
            EXPECT_EQ(served[i].type, types[i]);
            EXPECT_EQ(served[i].source, 7);
            EXPECT_EQ(served[i].thread, &scheduler);
        }
        EXPECT_EQ(login->state(), IfCmdBase::Succeeded);
        EXPECT_EQ(tasks->state(), IfCmdBase::Failed);
        // Stopped while the provider still exists; leaving the block destroys the provider, which
        // must detach from the service.
        scheduler.stop();
    }
    EXPECT_EQ(service->provider(), nullptr);
}

// A command with no handler stays Pending until its dispatch task runs, then is cancelled; a
// one-way message with no handler is only dropped, its observer reference released.
TEST(ProxyObserverTest, CommandWithoutAnyHandlerIsCancelled)
{
    ManualTaskQueue queue;
    QIfPtr<TestService> service(new TestService);
    ProxyProvider provider(&queue, false);
    provider.attach(service.get());

    auto tasks = make<QGetSchedulerTasks>();
    auto seek = make<QSeekMsg>(); // one-way, no handler: dropped
    service->send(tasks.get());
    service->send(seek.get());
    EXPECT_EQ(tasks->state(), IfCmdBase::Pending);
    queue.runAll();
    EXPECT_EQ(tasks->state(), IfCmdBase::Cancelled);
    EXPECT_TRUE(provider.served().empty());
    EXPECT_EQ(seek->refCount(), 1);
}

// QCountedCmd::alive counts live instances: the queued task still holds the cancelled command
// after the test lets go, and running the queue frees it without calling any handler.
TEST(ProxyObserverTest, CommandThatEndedWhileWaitingIsOnlyReleased)
{
    ManualTaskQueue queue;
    QIfPtr<TestService> service(new TestService);
    ProxyProvider provider(&queue, true);
    provider.attach(service.get());

    ASSERT_EQ(QCountedCmd::alive, 0);
    {
        QIfPtr<QCountedCmd> command(new QCountedCmd);
        service->send(command.get());
        command->cancel();
    }
    EXPECT_EQ(QCountedCmd::alive, 1);
    queue.runAll();
    EXPECT_TRUE(provider.served().empty());
    EXPECT_EQ(QCountedCmd::alive, 0);
}

// Detach cancels both waiting commands at once and drops the observer's references, so the queued
// tasks later find nothing to do.
TEST(ProxyObserverTest, DetachCancelsWhatWaitsAndTheLaterRunsDoNothing)
{
    ManualTaskQueue queue;
    QIfPtr<TestService> service(new TestService);
    ProxyProvider provider(&queue, true);
    provider.attach(service.get());

    auto first = make<QLoginCmd>();
    auto second = make<QGetSchedulerTasks>();
    service->send(first.get());
    service->send(second.get());
    EXPECT_EQ(queue.size(), 2);

    EXPECT_TRUE(provider.detach());
    EXPECT_EQ(first->state(), IfCmdBase::Cancelled);
    EXPECT_EQ(second->state(), IfCmdBase::Cancelled);
    EXPECT_EQ(first->refCount(), 1);
    queue.runAll();
    EXPECT_TRUE(provider.served().empty());

    // Detached, the proxy itself cancels what it is sent.
    auto third = make<QLoginCmd>();
    service->send(third.get());
    EXPECT_EQ(third->state(), IfCmdBase::Cancelled);
    EXPECT_EQ(queue.size(), 0);
}

TEST(ProxyObserverTest, DestructorCancelsWhatWaitsAndReleasesTheService)
{
    ManualTaskQueue queue;
    QIfPtr<TestService> service(new TestService);
    auto waiting = make<QLoginCmd>();
    {
        ProxyProvider provider(&queue, true);
        provider.attach(service.get());
        service->send(waiting.get());
        // Sent to an observer that is not attached: still served or cancelled.
        auto late = make<QGetSchedulerTasks>();
        provider.detach();
        // Handled after detach, the command is neither served nor cancelled at once: it stays
        // Pending.
        provider.handle(late.get());
        EXPECT_EQ(late->state(), IfCmdBase::Pending);
        provider.handle(waiting.get());
    }
    EXPECT_EQ(waiting->state(), IfCmdBase::Cancelled);
    EXPECT_EQ(waiting->refCount(), 1);
    EXPECT_EQ(service->refCount(), 1);
    EXPECT_EQ(service->provider(), nullptr);
    queue.runAll(); // the stopped dispatch task does nothing
}

// The constructor already registered onLogin and the IfCmdBase fallback, so a second handler for
// either interface is refused.
TEST(ProxyObserverTest, OneHandlerPerInterface)
{
    ManualTaskQueue queue;
    ProxyProvider provider(&queue, true);
    EXPECT_FALSE(provider.addHandler(&provider, &ProxyProvider::onLogin));
    EXPECT_FALSE(provider.addHandler(&provider, &ProxyProvider::onCommand));
}

// The handler used on its own: a message not of its interface is cancelled, a matching one is
// served with the given source and released.
TEST(ProxyObserverTest, HandlerCancelsAMessageThatIsNotOfItsInterface)
{
    ManualTaskQueue queue;
    ProxyProvider provider(&queue, false);
    QObjectProxyObserverHandler<ProxyProvider, IfLoginCmd> handler(&provider, &ProxyProvider::onLogin);

    auto other = make<QGetSchedulerTasks>();
    handler.handle(3, other.get());
    EXPECT_EQ(other->state(), IfCmdBase::Cancelled);

    auto login = make<QLoginCmd>();
    handler.handle(3, login.get());
    EXPECT_EQ(login->state(), IfCmdBase::Succeeded);
    ASSERT_EQ(provider.served().size(), 1u);
    EXPECT_EQ(provider.served()[0].source, 3);
    EXPECT_EQ(login->refCount(), 1);

    // A handler with no owner cancels even a message of its own interface.
    QObjectProxyObserverHandler<ProxyProvider, IfLoginCmd> ownerless(nullptr, &ProxyProvider::onLogin);
    auto orphan = make<QLoginCmd>();
    ownerless.handle(3, orphan.get());
    EXPECT_EQ(orphan->state(), IfCmdBase::Cancelled);
}

} // namespace
