/*
 * Tests QCoreCallback, which connects an owner's member functions to a QNotify notifier in two
 * forms. In the direct form, the member runs at once on the notifying thread. In the queued form,
 * each notification is posted as a task to the queue given to QCoreCallback and runs only when
 * that queue runs. Owner appends each arrival, with the thread it ran on, to a mutex-guarded
 * journal; waitFor blocks on a wait condition until enough entries arrive. The cases cover
 * argument forwarding, the order and reference holding of posted deliveries, and disconnects (by
 * notifier, all at once, from inside the member and by owner destruction). They also cover the
 * identifiers each proxy answers and delivery across threads to a QCoreTaskScheduler.
 */
#include "IfCallback.h"
#include "IfCallbackProxy.h"
#include "IfTask.h"
#include "IfTaskQueue.h"
#include "ManualTaskQueue.h"
#include "QCoreCallback.h"
#include "QCoreRefCounted.h"
#include "QCoreTaskScheduler.h"
#include "QIfPtr.h"
#include "QNotify.h"

#include <QByteArray>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QWaitCondition>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// A counted object to pass as the notification's object.
struct Item final : QCoreRefCounted<IfUnknownObject>
{
    // Answers no interface; the item exists only so its reference count shows whether pending
    // deliveries hold it.
    bool query(const Uuid&, void**) override { return false; }
};

// One journal entry. kind names the member that ran, object, data and value are the notification's
// arguments (null and zero for the empty forms), arg is the extra bound argument as text, and
// thread is where the member ran.
struct Received
{
    std::string kind;
    IfUnknownObject* object;
    void* data;
    int value;
    std::string arg;
    QThread* thread;
};

// The owner side: members of every shape, a journal of what arrived, and a
// wait for arrivals from other threads.
class Owner
{
public:
    // Without a queue, connect builds direct callbacks; with one, it builds queued callbacks that
    // post to that queue, as the queued tests show.
    explicit Owner(IfTaskQueue* queue = nullptr) : callbacks(queue) {}

    void plain(IfUnknownObject* object, void* data, int value) { add({"plain", object, data, value, {}, nullptr}); }
    void withInt(IfUnknownObject* object, void* data, int value, int arg)
    {
        add({"withInt", object, data, value, std::to_string(arg), nullptr});
    }
    void withBytes(IfUnknownObject* object, void* data, int value, const QByteArray& arg)
    {
        add({"withBytes", object, data, value, arg.toStdString(), nullptr});
    }
    void empty() { add({"empty", nullptr, nullptr, 0, {}, nullptr}); }
    void emptyWith(qint64 arg) { add({"emptyWith", nullptr, nullptr, 0, std::to_string(arg), nullptr}); }

    // Returns a copy taken under the mutex, so a caller can inspect it while other threads keep
    // adding.
    std::vector<Received> received()
    {
        QMutexLocker lock(&m_mutex);
        return m_received;
    }

    // Each wait gives up after 10 seconds and returns false. The loop re-checks the size because
    // every add wakes all waiters, even before the count is reached.
    bool waitFor(size_t count)
    {
        QMutexLocker lock(&m_mutex);
        while (m_received.size() < count) {
            if (!m_changed.wait(&m_mutex, 10000))
                return false;
        }
        return true;
    }

    QCoreCallback callbacks;

private:
    // The thread is stamped before locking so it records the thread that ran the member, then all
    // waiters in waitFor are woken.
    void add(Received entry)
    {
        entry.thread = QThread::currentThread();
        QMutexLocker lock(&m_mutex);
        m_received.push_back(entry);
        m_changed.wakeAll();
    }

    QMutex m_mutex;
    QWaitCondition m_changed;
    std::vector<Received> m_received;
};

// A member's class may be a base of the owner passed to connect.
class DerivedOwner : public Owner
{
public:
    using Owner::Owner;
};

// Five connect forms on one notifier fire in connection order on the calling thread; a null
// notifier makes connect fail and adds nothing, so both counts stay at 5.
TEST(CallbackTest, DirectFormsCallAtOnceWithTheirArguments)
{
    QNotify notify;
    DerivedOwner owner;
    ASSERT_TRUE(owner.callbacks.connect(&notify, &owner, &Owner::plain));
    ASSERT_TRUE(owner.callbacks.connect(&notify, &owner, &Owner::withInt, 7));
    ASSERT_TRUE(owner.callbacks.connect(&notify, &owner, &Owner::withBytes, QByteArray("req-1")));
    ASSERT_TRUE(owner.callbacks.connect(&notify, &owner, &Owner::empty));
    // 1 << 40 does not fit in 32 bits, so the expected text 1099511627776 shows the bound qint64
    // arrives whole.
    ASSERT_TRUE(owner.callbacks.connect(&notify, &owner, &Owner::emptyWith, qint64(1) << 40));
    EXPECT_FALSE(owner.callbacks.connect(nullptr, &owner, &Owner::empty));
    EXPECT_EQ(owner.callbacks.count(), 5);
    EXPECT_EQ(notify.entryCount(), 5);

    Item item;
    int data = 0;
    notify.notify(&item, &data, 3);

    const auto got = owner.received();
    ASSERT_EQ(got.size(), 5u);
    const std::vector<std::string> kinds{"plain", "withInt", "withBytes", "empty", "emptyWith"};
    const std::vector<std::string> args{"", "7", "req-1", "", "1099511627776"};
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, kinds[i]);
        EXPECT_EQ(got[i].arg, args[i]);
        EXPECT_EQ(got[i].thread, QThread::currentThread());
    }
    // Only plain, withInt and withBytes take the notification's arguments; the empty forms record
    // null and zero.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].object, &item);
        EXPECT_EQ(got[i].data, &data);
        EXPECT_EQ(got[i].value, 3);
    }
}

// Each of the three notifications posts its own task carrying its own arguments, delivered in
// posting order by runAll.
TEST(CallbackTest, QueuedCallbackKeepsEachNotificationUntilItsQueueRuns)
{
    QNotify notify;
    ManualTaskQueue queue;
    Owner owner(&queue);
    owner.callbacks.connect(&notify, &owner, &Owner::withInt, 5);

    QIfPtr<Item> a(new Item), b(new Item);
    int d1 = 0, d2 = 0;
    notify.notify(a.get(), &d1, 1);
    notify.notify(b.get(), &d2, 2);
    notify.notify(nullptr, nullptr, 3);
    EXPECT_TRUE(owner.received().empty());
    EXPECT_EQ(queue.size(), 3);
    // The pending notifications hold their objects.
    EXPECT_EQ(a->refCount(), 2);

    queue.runAll();
    const auto got = owner.received();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].object, a.get());
    EXPECT_EQ(got[0].data, &d1);
    EXPECT_EQ(got[0].value, 1);
    EXPECT_EQ(got[1].object, b.get());
    EXPECT_EQ(got[1].value, 2);
    EXPECT_EQ(got[2].object, nullptr);
    EXPECT_EQ(got[2].value, 3);
    for (const Received& r : got)
        EXPECT_EQ(r.arg, "5");
    EXPECT_EQ(a->refCount(), 1);
    EXPECT_EQ(b->refCount(), 1);
}

// Two notifications times two queued callbacks gives four tasks, each running its member once.
TEST(CallbackTest, QueuedEmptyRunsOncePerPost)
{
    QNotify notify;
    ManualTaskQueue queue;
    Owner owner(&queue);
    owner.callbacks.connect(&notify, &owner, &Owner::empty);
    owner.callbacks.connect(&notify, &owner, &Owner::emptyWith, 9);

    notify.notify();
    notify.notify();
    EXPECT_EQ(queue.size(), 4);
    queue.runAll();
    const auto got = owner.received();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].kind, "empty");
    EXPECT_EQ(got[1].kind, "emptyWith");
    EXPECT_EQ(got[1].arg, "9");
}

// Two queued tasks are left in the queue when the callbacks are disconnected; running them
// afterwards must reach neither owner.
TEST(CallbackTest, DisconnectedCallbacksReachNothingAndPostedDeliveriesDoNothing)
{
    QNotify notify;
    ManualTaskQueue queue;
    Owner queued(&queue);
    Owner direct;
    queued.callbacks.connect(&notify, &queued, &Owner::plain);
    queued.callbacks.connect(&notify, &queued, &Owner::empty);
    direct.callbacks.connect(&notify, &direct, &Owner::plain);

    QIfPtr<Item> item(new Item);
    notify.notify(item.get(), nullptr, 1);
    ASSERT_EQ(direct.received().size(), 1u);
    ASSERT_EQ(queue.size(), 2);

    queued.callbacks.disconnect(&notify);
    direct.callbacks.disconnectAll();
    EXPECT_EQ(queued.callbacks.count(), 0);
    EXPECT_EQ(notify.entryCount(), 0);
    // The kept notification let its object go at disconnect.
    EXPECT_EQ(item->refCount(), 1);

    // The notifier has no entries left, so this reaches no one, and runAll only runs the stale
    // deliveries.
    notify.notify(item.get(), nullptr, 2);
    queue.runAll();
    EXPECT_TRUE(queued.received().empty());
    EXPECT_EQ(direct.received().size(), 1u);
}

// disconnect removes only the entries for the notifier it is given; an unrelated notifier leaves
// the count at 2.
TEST(CallbackTest, DisconnectOfAnotherNotifierChangesNothing)
{
    QNotify first, second, unrelated;
    Owner owner;
    owner.callbacks.connect(&first, &owner, &Owner::empty);
    owner.callbacks.connect(&second, &owner, &Owner::empty);

    owner.callbacks.disconnect(&unrelated);
    EXPECT_EQ(owner.callbacks.count(), 2);
    owner.callbacks.disconnect(&first);
    EXPECT_EQ(owner.callbacks.count(), 1);
    EXPECT_EQ(first.entryCount(), 0);

    first.notify();
    second.notify();
    EXPECT_EQ(owner.received().size(), 1u);
}

// Leaving the scope destroys both owners, which empties the notifier's entries while the queued
// delivery from the first notify is still in the queue.
TEST(CallbackTest, DestroyedOwnerIsNeverReached)
{
    QNotify notify;
    ManualTaskQueue queue;
    {
        Owner queued(&queue);
        Owner direct;
        queued.callbacks.connect(&notify, &queued, &Owner::plain);
        direct.callbacks.connect(&notify, &direct, &Owner::plain);
        notify.notify();
        EXPECT_EQ(direct.received().size(), 1u);
    }
    // The posted delivery outlives the owner and does nothing when it runs.
    EXPECT_EQ(notify.entryCount(), 0);
    notify.notify();
    queue.runAll();
}

// The first notify runs fire, which disconnects, so the second notify finds no entry and calls
// stays at 1.
TEST(CallbackTest, DirectMemberMayDisconnectItsOwnCallback)
{
    // A one-shot subscriber: the member ends its subscription from within the
    // call, with and without the callback mutex.
    struct OneShot
    {
        void fire()
        {
            ++calls;
            callbacks.disconnect(notifier);
        }
        QCoreCallback callbacks;
        IfNotify* notifier = nullptr;
        int calls = 0;
    };
    QNotify notify;
    OneShot shot;
    shot.notifier = &notify;
    shot.callbacks.connect(&notify, &shot, &OneShot::fire);
    notify.notify();
    notify.notify();
    EXPECT_EQ(shot.calls, 1);
    EXPECT_EQ(notify.entryCount(), 0);

    // With its own (recursive) mutex, held while the member runs.
    struct Stop
    {
        void fire()
        {
            ++calls;
            proxy->disconnect();
        }
        IfCallbackProxy* proxy = nullptr;
        int calls = 0;
    } stop;
    // Built directly and held by QIfPtr rather than by a QCoreCallback, so the member ends the
    // subscription through the proxy itself.
    QIfPtr<IfCallbackProxy> proxy(new QCoreCallbackDirectEmpty<Stop>(&notify, &stop, &Stop::fire, true));
    stop.proxy = proxy.get();
    notify.notify();
    notify.notify();
    EXPECT_EQ(stop.calls, 1);
    EXPECT_EQ(notify.entryCount(), 0);
}

// Both proxies answer IfUnknownObject, IfCallback and IfCallbackProxy, only the queued one also
// answers IfTask, and neither answers IfTaskQueue or IfUnknownInterface.
TEST(CallbackTest, CallbacksAnswerTheirIdentifiers)
{
    QNotify notify;
    Owner owner;
    QIfPtr<IfCallbackProxy> direct(new QCoreCallbackDirect<Owner>(&notify, &owner, &Owner::plain));
    ManualTaskQueue queue;
    QIfPtr<IfCallbackProxy> queued(new QCoreCallbackQueued<Owner>(&notify, &owner, &Owner::plain, &queue));

    struct Case
    {
        const Uuid* id;
        bool direct;
        bool queued;
    };
    const Case cases[] = {
        {&IfUnknownObject::IID, true, true},  {&IfCallback::IID, true, true},
        {&IfCallbackProxy::IID, true, true},  {&IfTask::IID, false, true},
        {&IfTaskQueue::IID, false, false},    {&IfUnknownInterface::IID, false, false},
    };
    for (const Case& c : cases) {
        for (IfCallbackProxy* p : {direct.get(), queued.get()}) {
            // out starts pointing at itself, so a failing query is seen to write null into it.
            void* out = &out;
            const bool expected = p == direct.get() ? c.direct : c.queued;
            EXPECT_EQ(p->query(*c.id, &out), expected) << c.id->toString().toStdString();
            if (expected) {
                ASSERT_NE(out, nullptr);
                // The test reads every returned pointer as IfCallback* and drops the reference the
                // successful query handed out.
                static_cast<IfUnknownObject*>(static_cast<IfCallback*>(out))->decRef();
            } else {
                EXPECT_EQ(out, nullptr);
            }
        }
    }
    EXPECT_EQ(direct->notifier(), &notify);
    direct->disconnect();
    queued->disconnect();
}

// A notifier on one thread reaches a queued callback that runs on the task
// scheduler's thread, and a direct one that runs at once in the notifying
// thread, inside the notifier's mutex.
TEST(CallbackTest, QueuedDeliveryCrossesToTheSchedulerThread)
{
    // QCoreTaskScheduler is compared below with QThread::currentThread(), so queued members must
    // run on the scheduler's own thread.
    QCoreTaskScheduler scheduler;
    scheduler.start();
    QNotify notify;
    Owner queued(&scheduler);
    Owner direct;
    queued.callbacks.connect(&notify, &queued, &Owner::withInt, 42);
    direct.callbacks.connect(&notify, &direct, &Owner::plain);

    QThread* notifyingThread = nullptr;
    // A separate std::thread sends 100 notifications carrying 0 to 99 and is joined before the
    // test waits for the queued side.
    std::thread notifier([&] {
        notifyingThread = QThread::currentThread();
        for (int i = 0; i < 100; ++i)
            notify.notify(nullptr, nullptr, i);
    });
    notifier.join();

    ASSERT_TRUE(queued.waitFor(100));
    const auto got = queued.received();
    // Position i holds value i, so the scheduler ran the posted deliveries in the order they were
    // posted.
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(got[i].value, i);
        EXPECT_EQ(got[i].arg, "42");
        EXPECT_EQ(got[i].thread, &scheduler);
    }
    const auto now = direct.received();
    ASSERT_EQ(now.size(), 100u);
    // The direct deliveries ran on the std::thread, not on the test's thread.
    EXPECT_EQ(now.front().thread, notifyingThread);

    // Disconnected in the owner's queue thread, as owners do.
    Owner* owner = &queued;
    // A task run on the scheduler's thread; the semaphore is released after disconnectAll so the
    // test thread knows the disconnect is done.
    struct Disconnect final : QCoreRefCounted<IfTask>
    {
        explicit Disconnect(Owner* o) : owner(o) {}
        bool query(const Uuid&, void**) override { return false; }
        void execute() override
        {
            owner->callbacks.disconnectAll();
            done.release();
        }
        Owner* owner;
        QSemaphore done;
    };
    QIfPtr<Disconnect> disconnect(new Disconnect(owner));
    scheduler.post(disconnect.get());
    ASSERT_TRUE(disconnect->done.tryAcquire(1, 10000));
    // The scheduler is stopped only after the disconnect task has finished, then the direct owner
    // is disconnected so the notifier ends with no entries.
    scheduler.stop();
    EXPECT_EQ(queued.callbacks.count(), 0);
    direct.callbacks.disconnectAll();
    EXPECT_EQ(notify.entryCount(), 0);
}

} // namespace
