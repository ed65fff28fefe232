/*
 * Checks the ordering and reference rules of QCoreTaskQueue, using tasks that carry only an
 * integer name. Immediate tasks from post and timed tasks from postAt are drained by takeNext at a
 * chosen time. The tests pin how the two kinds alternate, how equal due times are broken by
 * address, how a take moves a reference into the out pointer, and what nextDelay reports.
 */
#include "IfTask.h"
#include "QCoreClock.h"
#include "QCoreRefCounted.h"
#include "QCoreTaskQueue.h"
#include "QIfPtr.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Its execute does nothing; the tests only read back name to learn which task the queue handed
// out.
struct Named final : QCoreRefCounted<IfTask>
{
    explicit Named(int n) : name(n) {}
    bool query(const Uuid&, void**) override { return false; }
    void execute() override {}
    int name;
};

// Returns -1 when nothing is ready at now, which ends the drain loops. Otherwise it drops the
// reference that takeNext placed in out, so the counts stay balanced with the test's own holders.
int takeName(QCoreTaskQueue& queue, qint64 now)
{
    IfTask* out = nullptr;
    if (!queue.takeNext(now, &out))
        return -1;
    const int name = static_cast<Named*>(out)->name;
    out->decRef();
    return name;
}

} // namespace

TEST(TaskQueue, ImmediateAndDueTasksAlternateStartingWithImmediate)
{
    QCoreTaskQueue queue;
    std::vector<QIfPtr<IfTask>> keep;
    for (int i = 0; i < 6; ++i)
        keep.emplace_back(new Named(i));
    queue.post(keep[0].get());
    queue.post(keep[1].get());
    queue.post(keep[2].get());
    queue.postAt(100, keep[3].get());
    queue.postAt(100, keep[4].get());
    queue.postAt(500, keep[5].get());

    // At time 200: immediate first, then due and immediate alternate; the
    // not yet due task stays.
    std::vector<int> order;
    for (int n; (n = takeName(queue, 200)) >= 0;)
        order.push_back(n);
    ASSERT_EQ(5u, order.size());
    EXPECT_EQ(0, order[0]);
    // Which of 3 and 4 comes first is left open; the test fixes only that due and immediate slots
    // alternate.
    EXPECT_GE(order[1], 3);
    EXPECT_EQ(1, order[2]);
    EXPECT_GE(order[3], 3);
    EXPECT_EQ(2, order[4]);
    EXPECT_EQ(5, takeName(queue, 500));
    EXPECT_TRUE(queue.isEmpty());
}

TEST(TaskQueue, EqualDueTimesRunInAddressOrderAndEqualEntriesKeepPostingOrder)
{
    QCoreTaskQueue queue;
    QIfPtr<IfTask> a(new Named(1));
    QIfPtr<IfTask> b(new Named(2));
    // Ordering by address needs to know which pointer is lower, so the test works it out at run
    // time instead of assuming allocation order.
    IfTask* low = a.get() < b.get() ? a.get() : b.get();
    IfTask* high = a.get() < b.get() ? b.get() : a.get();

    EXPECT_TRUE(queue.postAt(50, high));
    EXPECT_TRUE(queue.postAt(50, low));    // lower address goes in front
    EXPECT_FALSE(queue.postAt(50, low));   // equal in both keys: after the existing one
    EXPECT_FALSE(queue.postAt(60, low));
    EXPECT_TRUE(queue.postAt(10, high));   // an earlier due time becomes first

    const int lowName = static_cast<Named*>(low)->name;
    const int highName = static_cast<Named*>(high)->name;
    std::vector<int> order;
    for (int n; (n = takeName(queue, 100)) >= 0;)
        order.push_back(n);
    // Trace: high at 10, then low, low and high at 50, then low at 60.
    EXPECT_EQ((std::vector<int>{highName, lowName, lowName, highName, lowName}), order);
}

TEST(TaskQueue, TakeMovesTheReferenceAndReleasesWhatOutHeld)
{
    QCoreTaskQueue queue;
    QIfPtr<IfTask> a(new Named(1));
    auto* named = static_cast<Named*>(a.get());
    queue.post(a.get());
    queue.post(a.get());
    // One reference belongs to the QIfPtr and one comes from each post, giving 3.
    EXPECT_EQ(3, named->refCount());

    IfTask* out = nullptr;
    ASSERT_TRUE(queue.takeImmediate(&out));
    // The first take moves a queue reference into out, so the total stays 3.
    EXPECT_EQ(3, named->refCount());
    // Taking the same task into an out that already holds it changes nothing.
    ASSERT_TRUE(queue.takeImmediate(&out));
    EXPECT_EQ(2, named->refCount());
    out->decRef();
    EXPECT_EQ(1, named->refCount());
}

TEST(TaskQueue, NextDelayAndClear)
{
    QCoreTaskQueue queue;
    EXPECT_EQ(30000, queue.nextDelay());
    QIfPtr<IfTask> a(new Named(1));
    const qint64 now = QCoreClock::now();
    queue.postAt(now - 5, a.get());
    // A due time already in the past gives 0, not a negative delay.
    EXPECT_EQ(0, queue.nextDelay());
    queue.clear();
    queue.postAt(now + 100000, a.get());
    EXPECT_GT(queue.nextDelay(), 90000);
    queue.post(a.get());
    queue.clear();
    EXPECT_TRUE(queue.isEmpty());
    // Only the QIfPtr's reference remains, so clear released what post and postAt had added.
    EXPECT_EQ(1, static_cast<Named*>(a.get())->refCount());
}
