/*
 * These tests check QNotify, which keeps a list of callback and cookie entries and calls them in
 * entry order with the same arguments. They cover reuse of a freed entry, trimming of free entries
 * at the end, duplicate subscriptions, and changes made from inside a running call. They also
 * check how callback references are released and which identifiers a notifier answers. Each
 * Recorder appends to the fixture's shared journal, and its destructor bumps the fixture's
 * destroyed counter.
 */
#include "IfCallback.h"
#include "QCoreRefCounted.h"
#include "QIfPtr.h"
#include "QNotify.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// One call as a Recorder saw it. `who` names the recorder, and the other fields are the arguments
// it received.
struct NotifyCall
{
    int who;
    int cookie;
    IfUnknownObject* object;
    void* data;
    int value;
};

// A hand-made callback: records every call into a shared journal and runs an
// optional action from inside the call.
class Recorder final : public QCoreRefCounted<IfCallback>
{
public:
    Recorder(int who, std::vector<NotifyCall>& journal, int* destroyed = nullptr)
        : m_who(who), m_journal(journal), m_destroyed(destroyed) {}
    // Counting destructions lets a test see when the notifier dropped the last reference to a
    // callback.
    ~Recorder() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }

    bool query(const Uuid&, void**) override { return false; }
    void call(int cookie, IfUnknownObject* object, void* data, int value) override
    {
        m_journal.push_back({m_who, cookie, object, data, value});
        // The action runs after the call is recorded, so any calls it causes appear after this one
        // in the journal.
        if (action)
            action();
    }

    std::function<void()> action;

private:
    int m_who;
    std::vector<NotifyCall>& m_journal;
    int* m_destroyed;
};

// Reduces the journal to recorder ids in call order; for example, calls from recorders 1, 2 and 3
// give {1, 2, 3}.
std::vector<int> callers(const std::vector<NotifyCall>& journal)
{
    std::vector<int> result;
    for (const NotifyCall& call : journal)
        result.push_back(call.who);
    return result;
}

class NotifyTest : public ::testing::Test
{
protected:
    QIfPtr<Recorder> make(int who) { return QIfPtr<Recorder>(new Recorder(who, journal, &destroyed)); }

    std::vector<NotifyCall> journal;
    int destroyed = 0;
};

TEST_F(NotifyTest, CallsEverySubscriberInOrderWithTheSameArguments)
{
    QNotify notify;
    auto a = make(1), b = make(2), c = make(3), d = make(4);
    ASSERT_TRUE(notify.subscribe(a.get(), 11));
    ASSERT_TRUE(notify.subscribe(b.get(), 12));
    ASSERT_TRUE(notify.subscribe(c.get(), 13));
    ASSERT_TRUE(notify.subscribe(d.get(), 14)); // past the three built-in entries

    int data = 0;
    notify.notify(a.get(), &data, 77);

    ASSERT_EQ(callers(journal), (std::vector<int>{1, 2, 3, 4}));
    for (size_t i = 0; i < journal.size(); ++i) {
        // Subscribers got cookies 11 to 14 in order, so the i-th call must carry 11 + i.
        EXPECT_EQ(journal[i].cookie, int(11 + i));
        EXPECT_EQ(journal[i].object, a.get());
        EXPECT_EQ(journal[i].data, &data);
        EXPECT_EQ(journal[i].value, 77);
    }
}

TEST_F(NotifyTest, FreedFirstEntryIsReusedByTheNextSubscriber)
{
    QNotify notify;
    auto a = make(1), b = make(2), c = make(3), d = make(4);
    notify.subscribe(a.get(), 0);
    notify.subscribe(b.get(), 0);
    notify.subscribe(c.get(), 0);
    ASSERT_TRUE(notify.unsubscribe(a.get(), 0));
    // Entry 0 is free after a leaves, so d takes it; the call order becomes 4, 2, 3 and the entry
    // count stays 3.
    notify.subscribe(d.get(), 0);

    notify.notify();
    EXPECT_EQ(callers(journal), (std::vector<int>{4, 2, 3}));
    EXPECT_EQ(notify.entryCount(), 3);
}

TEST_F(NotifyTest, UnsubscribingTheLastEntryDropsTheFreeEntriesBeforeIt)
{
    QNotify notify;
    auto a = make(1), b = make(2), c = make(3), d = make(4);
    for (Recorder* r : {a.get(), b.get(), c.get(), d.get()})
        notify.subscribe(r, 0);
    notify.unsubscribe(b.get(), 0);
    notify.unsubscribe(c.get(), 0);
    EXPECT_EQ(notify.entryCount(), 4); // free entries inside the list stay

    notify.unsubscribe(d.get(), 0);
    // Removing d, the last entry, also drops the free entries of b and c before it, leaving only
    // a's entry.
    EXPECT_EQ(notify.entryCount(), 1);
    notify.notify();
    EXPECT_EQ(callers(journal), (std::vector<int>{1}));
}

TEST_F(NotifyTest, UnsubscribeMatchesCallbackAndCookie)
{
    QNotify notify;
    auto a = make(1), b = make(2);
    notify.subscribe(a.get(), 5);

    EXPECT_FALSE(notify.unsubscribe(a.get(), 6));
    EXPECT_FALSE(notify.unsubscribe(b.get(), 5));
    EXPECT_FALSE(notify.unsubscribe(nullptr, 0));
    // The failed unsubscribes left the subscription and its reference in place.
    EXPECT_EQ(a->refCount(), 2);
    notify.notify();
    EXPECT_EQ(callers(journal), (std::vector<int>{1}));

    EXPECT_TRUE(notify.unsubscribe(a.get(), 5));
    EXPECT_EQ(a->refCount(), 1);
    EXPECT_EQ(notify.entryCount(), 0);
}

TEST_F(NotifyTest, SamePairTwiceIsCalledTwiceAndUnsubscribedOneAtATime)
{
    QNotify notify;
    auto a = make(1);
    notify.subscribe(a.get(), 3);
    // The same pair subscribed twice takes two entries; each successful unsubscribe removes only
    // one of them.
    notify.subscribe(a.get(), 3);
    notify.notify();
    EXPECT_EQ(callers(journal), (std::vector<int>{1, 1}));

    journal.clear();
    EXPECT_TRUE(notify.unsubscribe(a.get(), 3));
    notify.notify();
    EXPECT_EQ(callers(journal), (std::vector<int>{1}));
}

TEST_F(NotifyTest, CallbackUnsubscribingItselfDuringTheCallKeepsTheLoopGoing)
{
    QNotify notify;
    {
        // The notifier holds the only reference to the first callback, so its
        // own unsubscribe ends the last reference while it is still running.
        auto a = make(1), b = make(2), c = make(3);
        Recorder* first = a.get();
        a->action = [&notify, first] { notify.unsubscribe(first, 0); };
        notify.subscribe(a.get(), 0);
        notify.subscribe(b.get(), 0);
        notify.subscribe(c.get(), 0);
    }
    notify.notify();
    EXPECT_EQ(callers(journal), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(destroyed, 1);

    journal.clear();
    notify.notify();
    EXPECT_EQ(callers(journal), (std::vector<int>{2, 3}));
}

TEST_F(NotifyTest, CallbackMayClearSubscribeAndNotifyFromWithinItsCall)
{
    QNotify notify;
    auto a = make(1), b = make(2), late = make(9);
    int round = 0;
    // The round counter allows exactly one nested notify, so the recursion stops.
    a->action = [&] {
        if (++round == 1)
            notify.notify(); // nested round on the same thread
    };
    b->action = [&] {
        notify.clear();
        notify.subscribe(late.get(), 0);
    };
    notify.subscribe(a.get(), 0);
    notify.subscribe(b.get(), 0);

    notify.notify();
    // Outer a, nested a and b (b clears and subscribes `late` into entry 0),
    // then the outer round finds entry 1 gone.
    EXPECT_EQ(callers(journal), (std::vector<int>{1, 1, 2}));
    journal.clear();
    notify.notify();
    EXPECT_EQ(callers(journal), (std::vector<int>{9}));
}

TEST_F(NotifyTest, ClearAndDestructorReleaseEveryCallback)
{
    {
        QNotify notify;
        // The temporary QIfPtr from make is released at the end of each statement, so the notifier
        // holds the only reference; that is why clear destroys both recorders.
        notify.subscribe(make(1).get(), 0);
        notify.subscribe(make(2).get(), 0);
        EXPECT_EQ(destroyed, 0);
        EXPECT_TRUE(notify.clear());
        EXPECT_EQ(destroyed, 2);
        EXPECT_EQ(notify.entryCount(), 0);
        notify.notify();
        EXPECT_TRUE(journal.empty());

        notify.subscribe(make(3).get(), 0);
    }
    // The destructor released recorder 3, which it held alone.
    EXPECT_EQ(destroyed, 3);
}

TEST_F(NotifyTest, AnswersItsIdentifiersAndCountsThroughItsOwnSlots)
{
    auto* notify = new QNotify;
    // Starts non-null so the test can see a failed query reset it to nullptr.
    void* out = &out;
    EXPECT_FALSE(notify->query(IfCallback::IID, &out));
    EXPECT_EQ(out, nullptr);
    // A null out-pointer makes the query fail.
    EXPECT_FALSE(notify->query(IfNotify::IID, nullptr));

    // IfCoreDll shares the notifier's value; asked of a notifier it gives the notifier.
    ASSERT_TRUE(notify->query(IID_IfCoreDll, &out));
    EXPECT_EQ(out, static_cast<IfNotify*>(notify));
    ASSERT_TRUE(notify->query(IfUnknownObject::IID, &out));
    EXPECT_EQ(out, static_cast<IfNotify*>(notify));

    // Two references from the two queries: the first release keeps it, the
    // second deletes it, together with its subscriptions.
    notify->subscribe(make(1).get(), 0);
    EXPECT_EQ(notify->decRef(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(notify->decRef(), 0);
    EXPECT_EQ(destroyed, 1);
}

} // namespace
