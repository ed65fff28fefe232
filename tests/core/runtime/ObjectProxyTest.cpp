/*
 * Tests QObjectProxy, which joins a client face (IfObjectProxy: send, publish and the state and
 * data notifiers) to a service face (IfObjectProxyService: attaching and detaching a provider).
 * Watcher counts what the notifiers report, IdleProvider counts the messages it handles,
 * CountedProxy records factory-built proxies, LoginProvider serves login commands on a task queue,
 * and Completion blocks until a command is done. The tests build up from query answers, attach
 * rules, cancellation and publishing to the full path. There, a client and a provider reach one
 * proxy through QCoreObjectManager, and a command runs on the scheduler thread.
 */
#include "IfObjectProxy.h"
#include "IfObjectProxyService.h"
#include "MsgTestTypes.h"
#include "QCoreCallback.h"
#include "QCoreObjectManager.h"
#include "QCoreRefCounted.h"
#include "QCoreTaskScheduler.h"
#include "QIfPtr.h"
#include "QObjectFactory.h"
#include "QObjectProxy.h"
#include "QObjectProxyObserver.h"
#include "QueryAnswer.h"

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

using namespace msgtest;

namespace {

// Counts the notifications of a proxy's two notifiers.
class Watcher
{
public:
    // The tests expect stateNotify on each attach or detach that changes the proxy, and dataNotify
    // on each successful publish.
    explicit Watcher(IfObjectProxy* proxy)
    {
        m_callbacks.connect(proxy->stateNotify(), this, &Watcher::onState);
        m_callbacks.connect(proxy->dataNotify(), this, &Watcher::onData);
    }

    void onState() { ++states; }
    // publish is expected to deliver the object with null data and a value of 0. Anything else
    // fails the test inside the callback.
    void onData(IfUnknownObject* object, void* data, int value)
    {
        published.push_back(object);
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(value, 0);
    }

    int states = 0;
    std::vector<IfUnknownObject*> published;

private:
    QCoreCallback m_callbacks;
};

// A provider that does nothing with what it receives: stands for any
// observer in the attach tests.
class IdleProvider final : public IfObjectProxyObserver
{
public:
    // The attach and detach overrides do nothing here. In these tests the proxy's service face
    // does the attaching, and only handle is counted.
    void handle(IfMsgBase*) override { ++handled; }
    bool attach(IfObjectProxyService*) override { return false; }
    bool attach(IfObjectManager*, const QString&) override { return false; }
    bool detach() override { return false; }

    int handled = 0;
};

// A proxy that counts its live instances and the name it was built with.
class CountedProxy final : public QObjectProxyBase<IfObjectProxy, IfObjectProxyService>
{
public:
    // QObjectFactory builds proxies with this signature. The name is kept so a test can check that
    // the factory passes on the asked name.
    CountedProxy(IfApp*, const QString& name) : builtAs(name) { ++alive; }
    ~CountedProxy() override { --alive; }

    QString builtAs;
    static inline std::atomic<int> alive{0};
};

// The provider of "object.SettingsFileManager": serves LoginCmd on the
// queue it was built with.
class LoginProvider final : public QObjectProxyObserver
{
public:
    // Handlers run on queue. The 4 comes back as the source argument of each handler, as the
    // end-to-end test checks.
    explicit LoginProvider(IfTaskQueue* queue) : QObjectProxyObserver(queue, 4)
    {
        addHandler(this, &LoginProvider::onLogin);
    }

    // Runs on the scheduler thread while the test reads served from its own thread, hence the
    // lock. admin is set only for the login "admin". complete(true) finishes the command, and
    // Completion waits on that.
    void onLogin(int source, IfLoginCmd* command)
    {
        auto* request = static_cast<QLoginRequest*>(command->request());
        static_cast<QLoginResponse*>(command->response())->admin = request->login == "admin";
        QMutexLocker lock(&m_mutex);
        m_served.push_back({source, QThread::currentThread()});
        command->complete(true);
    }

    struct Served
    {
        int source;
        QThread* thread;
    };
    // Returns a copy taken under the lock, so the test can read it while the handler may still
    // run.
    std::vector<Served> served()
    {
        QMutexLocker lock(&m_mutex);
        return m_served;
    }

private:
    QMutex m_mutex;
    std::vector<Served> m_served;
};

// Waits for a command to leave pending, through its completion notifier.
class Completion
{
public:
    // The notifier is connected before the command is sent, so an early completion cannot be
    // missed.
    explicit Completion(IfCmdBase* command) : m_command(command)
    {
        m_callbacks.connect(command->notify(), this, &Completion::onDone);
    }

    // isDone is checked under the lock before each wait, which covers both a completion that came
    // first and spurious wakeups. Each wait lasts up to 10 seconds, and a timeout returns false.
    bool wait()
    {
        QMutexLocker lock(&m_mutex);
        while (!m_command->isDone()) {
            if (!m_changed.wait(&m_mutex, 10000))
                return false;
        }
        return true;
    }

private:
    // Taking the mutex before waking means the wake cannot fall between wait's isDone check and
    // its wait.
    void onDone()
    {
        QMutexLocker lock(&m_mutex);
        m_changed.wakeAll();
    }

    IfCmdBase* m_command;
    QMutex m_mutex;
    QWaitCondition m_changed;
    QCoreCallback m_callbacks;
};

// Each face is answered with its own subobject, and every successful query adds a reference.
TEST(ObjectProxyTest, AnswersEachSideWithItsOwnPartAndAReference)
{
    QIfPtr<QObjectProxy> proxy(new QObjectProxy(nullptr, "object.X"));
    IfObjectProxy* client = proxy.get();
    IfObjectProxyService* service = proxy.get();
    struct Case
    {
        const Uuid* id;
        void* part;
    };
    const std::vector<Case> cases{
        {&IfUnknownObject::IID, client},
        {&IfObjectProxy::IID, client},
        {&IfObjectProxyService::IID, service},
        {&IfUnknownInterface::IID, nullptr},
        {&IfObjectFactory::IID, nullptr},
    };
    // The two faces must be distinct pointers, or the table could not tell them apart.
    ASSERT_NE(static_cast<void*>(client), static_cast<void*>(service));
    for (const Case& c : cases) {
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(proxy->query(*c.id, &out), c.part != nullptr) << c.id->toString().toStdString();
        EXPECT_EQ(out, c.part) << c.id->toString().toStdString();
        // A successful query takes the count from 1 to 2. A failed one must leave it at 1.
        EXPECT_EQ(proxy->refCount(), c.part ? 2 : 1);
        if (c.part)
            proxy->decRef();
    }
}

TEST(ObjectProxyTest, TakesOneProviderAtATimeAndTellsItsClients)
{
    QIfPtr<QObjectProxy> proxy(new QObjectProxy(nullptr, "object.X"));
    IfObjectProxyService* service = proxy.get();
    Watcher watcher(proxy.get());
    IdleProvider first, second;

    struct Step
    {
        const char* what;
        std::function<bool()> run;
        bool result;
        bool attached;
        int states;
    };
    // A second attach fails while a provider is held, and so does a detach with none. stateNotify
    // counts only the real changes: three of them.
    const std::vector<Step> steps{
        {"detach without provider", [&] { return service->detach(); }, false, false, 0},
        {"attach null", [&] { return service->attach(nullptr); }, false, false, 0},
        {"attach first", [&] { return service->attach(&first); }, true, true, 1},
        {"attach second", [&] { return service->attach(&second); }, false, true, 1},
        {"detach", [&] { return service->detach(); }, true, false, 2},
        {"detach again", [&] { return service->detach(); }, false, false, 2},
        {"attach second", [&] { return service->attach(&second); }, true, true, 3},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(step.run(), step.result) << step.what;
        EXPECT_EQ(proxy->isAttached(), step.attached) << step.what;
        EXPECT_EQ(watcher.states, step.states) << step.what;
    }

    // The kept provider is the one that receives.
    auto move = QIfPtr<QPtzMoveMsg>(new QPtzMoveMsg);
    // Only the attached provider, second, handles the message.
    proxy->send(move.get());
    EXPECT_EQ(first.handled, 0);
    EXPECT_EQ(second.handled, 1);
    // first and second are declared after proxy and so are destroyed before it. Detaching here
    // leaves the proxy pointing at neither.
    service->detach();
}

TEST(ObjectProxyTest, WithoutProviderACommandIsCancelledAtOnce)
{
    QIfPtr<QObjectProxy> proxy(new QObjectProxy(nullptr, "object.X"));
    auto login = QIfPtr<QLoginCmd>(new QLoginCmd);
    auto move = QIfPtr<QPtzMoveMsg>(new QPtzMoveMsg);
    int notified = 0;
    struct Counter
    {
        int* count;
        void onDone() { ++*count; }
    } counter{&notified};
    QCoreCallback callbacks;
    callbacks.connect(login->notify(), &counter, &Counter::onDone);

    // Without a provider, a command is cancelled right away and its notifier fires once. A one-way
    // message stays pending, and a null send is ignored.
    proxy->send(login.get());
    proxy->send(move.get());
    proxy->send(nullptr);
    EXPECT_EQ(login->state(), IfCmdBase::Cancelled);
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(move->isPending()); // a one-way message has nothing to cancel
    // The proxy kept no reference to either object after sending them nowhere.
    EXPECT_EQ(login->refCount(), 1);
    EXPECT_EQ(move->refCount(), 1);
}

TEST(ObjectProxyTest, PublishReachesTheDataSubscribers)
{
    QIfPtr<QObjectProxy> proxy(new QObjectProxy(nullptr, "object.X"));
    Watcher watcher(proxy.get());
    auto item = QIfPtr<QPtzMoveMsg>(new QPtzMoveMsg);

    // Publishing null fails. A successful publish reaches the data subscribers but does not touch
    // stateNotify.
    EXPECT_FALSE(proxy->publish(nullptr));
    EXPECT_TRUE(proxy->publish(static_cast<IfUnknownObject*>(item.get())));
    ASSERT_EQ(watcher.published.size(), 1u);
    EXPECT_EQ(watcher.published[0], static_cast<IfUnknownObject*>(item.get()));
    EXPECT_EQ(watcher.states, 0);
}

TEST(ObjectProxyTest, FactoryHandsOutOneReferenceAndBuildsNothingWithoutOut)
{
    QIfPtr<QObjectFactory<CountedProxy>> factory(new QObjectFactory<CountedProxy>(nullptr));
    const int before = CountedProxy::alive;

    // A null out builds nothing, as the unchanged count shows.
    EXPECT_FALSE(factory->create("object.None", nullptr));
    EXPECT_EQ(CountedProxy::alive, before);

    void* out = nullptr;
    ASSERT_TRUE(factory->create("object.One", &out));
    auto* object = static_cast<IfUnknownObject*>(out);
    // out holds the IfUnknownObject face, so it is cast through IfObjectProxy to reach
    // CountedProxy.
    auto* proxy = static_cast<CountedProxy*>(static_cast<IfObjectProxy*>(object));
    EXPECT_EQ(proxy->builtAs, "object.One");
    EXPECT_EQ(proxy->refCount(), 1);
    // The factory handed out the only reference, so this decRef destroys the proxy.
    EXPECT_EQ(object->decRef(), 0);
    EXPECT_EQ(CountedProxy::alive, before);

    for (const Uuid* id : {&IfUnknownObject::IID, &IfObjectFactory::IID}) {
        ASSERT_TRUE(factory->query(*id, &out));
        EXPECT_EQ(out, static_cast<IfObjectFactory*>(factory.get()));
        EXPECT_EQ(factory->refCount(), 2);
        factory->decRef();
    }
    // The factory answers only IfUnknownObject and IfObjectFactory.
    EXPECT_FALSE(factory->query(IfObjectProxy::IID, &out));
}

// The whole road: a client and a provider find the same proxy by name, a
// command reaches the provider's handler on the provider's thread, and once
// the provider detaches the next command is cancelled.
TEST(ObjectProxyTest, CommandThroughAnAttachedProxyReachesItsHandler)
{
    QCoreObjectManager manager;
    {
        // The factory's QIfPtr goes at the end of this block, leaving the manager as the factory's
        // owner.
        QIfPtr<IfObjectFactory> factory(new QObjectFactory<QObjectProxy>(nullptr));
        manager.registerObject("object", factory.get());
    }
    QCoreTaskScheduler scheduler;
    // The scheduler is the queue LoginProvider runs its handlers on.
    scheduler.start();
    {
        // The client asks first: the provider must attach to that very object.
        QIfPtr<IfObjectProxy> proxy;
        void* out = nullptr;
        // The first query builds the proxy through the factory filed under "object", and files it
        // under the full name.
        ASSERT_TRUE(manager.queryObject("object.SettingsFileManager", IfObjectProxy::IID, &out));
        proxy.adopt(static_cast<IfObjectProxy*>(out));
        Watcher watcher(proxy.get());

        LoginProvider provider(&scheduler);
        // Attaching by name through the manager finds the proxy the client already holds, as
        // isAttached shows.
        ASSERT_TRUE(provider.attach(&manager, "object.SettingsFileManager"));
        EXPECT_TRUE(proxy->isAttached());
        EXPECT_EQ(watcher.states, 1);

        auto login = QIfPtr<QLoginCmd>(new QLoginCmd);
        login->requestRecord().login = "admin";
        // Completion connects before the send, so it sees the result even if the command finishes
        // at once.
        Completion done(login.get());
        proxy->send(login.get());
        ASSERT_TRUE(done.wait());
        EXPECT_EQ(login->state(), IfCmdBase::Succeeded);
        EXPECT_TRUE(login->responseRecord().admin);
        const auto served = provider.served();
        ASSERT_EQ(served.size(), 1u);
        EXPECT_EQ(served[0].source, 4);
        // The handler ran on the scheduler's own thread, not the test's.
        EXPECT_EQ(served[0].thread, &scheduler);

        ASSERT_TRUE(provider.detach());
        EXPECT_FALSE(proxy->isAttached());
        EXPECT_EQ(watcher.states, 2);
        auto late = QIfPtr<QLoginCmd>(new QLoginCmd);
        proxy->send(late.get());
        // After detach, the next command is cancelled at once and never reaches the handler.
        EXPECT_EQ(late->state(), IfCmdBase::Cancelled);
        EXPECT_EQ(provider.served().size(), 1u);
        // The scheduler stops while the provider and the commands still exist, so nothing queued
        // runs as they are destroyed at the end of the block.
        scheduler.stop();
    }
}

} // namespace
