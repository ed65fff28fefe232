/*
 * Tests how QCoreCallback delivers notified frames to a member taking (IfFrame*, qint64). With no
 * task queue the call happens at once inside notify(). With a queue, frames are kept and delivered
 * later, when the posted runs execute. FrameOwner records each delivery together with the
 * allocator's count of live frames at that moment. Every test ends by checking that count, which
 * shows that each reference the callback took was released.
 */
#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "ManualTaskQueue.h"
#include "QCoreCallback.h"
#include "QCoreRefCounted.h"
#include "QIfPtr.h"
#include "QMediaFrameAllocator.h"
#include "QNotify.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A counted object that is no frame.
struct NotAFrame final : QCoreRefCounted<IfUnknownObject>
{
    // Answers no interface at all, so a notification carrying it shows how a non-frame object is
    // handled.
    bool query(const Uuid&, void**) override { return false; }
};

// One recorded call: the frame pointer, its time (-1 when the frame was null), the bound argument,
// and how many frames were alive during the call.
struct FrameDelivery
{
    IfFrame* frame;
    qint64 time;
    qint64 arg;
    int framesInUse;
};

// A frame consumer as the control's channel helpers are: member(frame, arg)
// with a 64-bit bound argument.
class FrameOwner
{
public:
    // The queue goes straight to QCoreCallback; the tests pass nullptr to get direct delivery and
    // a ManualTaskQueue to get queued delivery.
    FrameOwner(IfTaskQueue* queue, QMediaFrameAllocator* allocator) : callbacks(queue), m_allocator(allocator) {}

    void onFrame(IfFrame* frame, qint64 arg)
    {
        // Reading framesInUse here captures the references still held while this delivery runs.
        deliveries.push_back({frame, frame ? frame->meta()->time() : -1, arg, m_allocator->framesInUse()});
    }

    std::vector<qint64> times() const
    {
        std::vector<qint64> out;
        for (const FrameDelivery& d : deliveries)
            out.push_back(d.time);
        return out;
    }

    QCoreCallback callbacks;
    std::vector<FrameDelivery> deliveries;

private:
    QMediaFrameAllocator* m_allocator;
};

class FrameCallbackTest : public ::testing::Test
{
protected:
    // alloc hands over the allocation's only reference, and adopt takes it, so the frame lives
    // exactly as long as the returned holder or any other reference to it.
    QIfPtr<IfFrame> frame(qint64 time)
    {
        QIfPtr<IfFrame> holder;
        IfFrame* out = nullptr;
        EXPECT_TRUE(m_allocator.alloc(64, &out));
        holder.adopt(out);
        holder->meta()->setTime(time);
        holder->meta()->setFormat(IfFrameMeta::FormatYuv420);
        return holder;
    }

    // Notifies one new frame and lets it go: only the callback holds it then.
    void notifyFrame(QNotify& notify, qint64 time) { notify.notify(frame(time).get(), nullptr, 0); }

    QMediaFrameAllocator m_allocator;
};

// Bit 40 lies beyond 32 bits, so a bound argument narrowed anywhere on the way would fail the
// d.arg checks.
constexpr qint64 kArg = qint64(1) << 40;

} // namespace

TEST_F(FrameCallbackTest, DirectFormLendsTheFrameAtOnceAndNullForOtherObjects)
{
    QNotify notify;
    FrameOwner owner(nullptr, &m_allocator);
    // With a null queue, connect sets up the direct form.
    ASSERT_TRUE(owner.callbacks.connect(&notify, &owner, &FrameOwner::onFrame, kArg));

    QIfPtr<IfFrame> held = frame(40);
    notify.notify(held.get(), nullptr, 0);
    QIfPtr<NotAFrame> other(new NotAFrame);
    notify.notify(other.get(), nullptr, 0);
    notify.notify(nullptr, nullptr, 0);

    // Three notifications give three calls: the frame itself, then null for NotAFrame and null for
    // the null object.
    ASSERT_EQ(3u, owner.deliveries.size());
    EXPECT_EQ(held.get(), owner.deliveries[0].frame);
    EXPECT_EQ(nullptr, owner.deliveries[1].frame);
    EXPECT_EQ(nullptr, owner.deliveries[2].frame);
    for (const FrameDelivery& d : owner.deliveries)
        EXPECT_EQ(kArg, d.arg);
    // Lent for the call only: the test's reference is the last one.
    held.reset();
    EXPECT_EQ(0, m_allocator.framesInUse());
}

TEST_F(FrameCallbackTest, QueuedFormDeliversKeptFramesInOrderAndDropsTheStaleBacklog)
{
    QNotify notify;
    ManualTaskQueue queue;
    FrameOwner owner(&queue, &m_allocator);
    ASSERT_TRUE(owner.callbacks.connect(&notify, &owner, &FrameOwner::onFrame, kArg));

    notifyFrame(notify, 0);
    notifyFrame(notify, 100);
    notifyFrame(notify, 200);
    // No frame: neither kept nor posted.
    QIfPtr<NotAFrame> other(new NotAFrame);
    notify.notify(other.get(), nullptr, 0);
    notify.notify(nullptr, nullptr, 0);
    // Only the three frames were kept and posted; the two non-frame notifications added nothing.
    EXPECT_EQ(3, queue.size());
    EXPECT_EQ(3, m_allocator.framesInUse());

    // 800 is more than 500 ms after the oldest kept frame: the backlog goes.
    notifyFrame(notify, 800);
    notifyFrame(notify, 900);
    // Time 800 is 800 ms after the oldest kept frame (0), so frames 0, 100 and 200 were released,
    // leaving only 800 and 900 alive.
    EXPECT_EQ(2, m_allocator.framesInUse());
    // The three runs posted for the dropped frames stay in the queue; five runs deliver only two
    // frames.
    EXPECT_EQ(5, queue.size());

    queue.runAll();
    EXPECT_EQ((std::vector<qint64>{800, 900}), owner.times());
    for (const FrameDelivery& d : owner.deliveries)
        EXPECT_EQ(kArg, d.arg);
    // Each frame was held during its delivery and released after it.
    EXPECT_EQ(2, owner.deliveries[0].framesInUse);
    EXPECT_EQ(1, owner.deliveries[1].framesInUse);
    EXPECT_EQ(0, m_allocator.framesInUse());
}

TEST_F(FrameCallbackTest, AHolderWithThresholdOneLetsOnlyTheNewestFrameWait)
{
    QNotify notify;
    ManualTaskQueue queue;
    FrameOwner owner(&queue, &m_allocator);
    // Setting the threshold before connect makes it apply to owner's callback.
    owner.callbacks.setFrameDropThreshold(1);
    ASSERT_TRUE(owner.callbacks.connect(&notify, &owner, &FrameOwner::onFrame, kArg));
    // Callbacks connected before the change keep their threshold.
    FrameOwner before(&queue, &m_allocator);
    ASSERT_TRUE(before.callbacks.connect(&notify, &before, &FrameOwner::onFrame, kArg));
    before.callbacks.setFrameDropThreshold(1);

    for (qint64 time : {0, 40, 80})
        notifyFrame(notify, time);
    queue.runAll();
    // With threshold one, each new frame replaces the one still waiting, so only time 80 reaches
    // owner.
    EXPECT_EQ(std::vector<qint64>{80}, owner.times());
    // The default threshold keeps all three, since 80 is within 500 ms of 0.
    EXPECT_EQ((std::vector<qint64>{0, 40, 80}), before.times());
    EXPECT_EQ(0, m_allocator.framesInUse());
}

TEST_F(FrameCallbackTest, DisconnectReleasesKeptFramesAndPostedRunsDoNothing)
{
    QNotify notify;
    ManualTaskQueue queue;
    FrameOwner owner(&queue, &m_allocator);
    // Connected to the queue: the two frames below are kept and posted, not yet delivered.
    owner.callbacks.connect(&notify, &owner, &FrameOwner::onFrame, kArg);
    notifyFrame(notify, 10);
    notifyFrame(notify, 20);
    EXPECT_EQ(2, m_allocator.framesInUse());

    // disconnectAll releases both kept frames and removes the entry from the notifier at once,
    // without running the queue.
    owner.callbacks.disconnectAll();
    EXPECT_EQ(0, m_allocator.framesInUse());
    EXPECT_EQ(0, notify.entryCount());
    // With no entry left, this frame is released at the end of the call, and the two earlier
    // posted runs find nothing to deliver.
    notifyFrame(notify, 30);
    queue.runAll();
    EXPECT_TRUE(owner.deliveries.empty());
    EXPECT_EQ(0, m_allocator.framesInUse());
}

TEST_F(FrameCallbackTest, QueuedFrameCallbackIsATask)
{
    QNotify notify;
    ManualTaskQueue queue;
    FrameOwner owner(&queue, &m_allocator);
    // Builds both forms directly, so their interfaces can be checked without going through
    // connect.
    QIfPtr<IfCallbackProxy> queued(
        new QCoreCallbackQueuedFrame<FrameOwner, qint64>(&notify, &owner, &FrameOwner::onFrame, &queue, kArg));
    QIfPtr<IfCallbackProxy> direct(
        new QCoreCallbackDirectFrame<FrameOwner, qint64>(&notify, &owner, &FrameOwner::onFrame, kArg));
    // Only the queued form answers IfTask; that is what lets it be posted to the queue as its own
    // run.
    EXPECT_TRUE(QIfPtr<IfTask>::queryFrom(queued.get()));
    EXPECT_FALSE(QIfPtr<IfTask>::queryFrom(direct.get()));
    EXPECT_TRUE(QIfPtr<IfCallback>::queryFrom(direct.get()));
    // Each proxy remembers its notifier, and disconnect removes its entry, so the count drops to
    // zero once both have disconnected.
    EXPECT_EQ(&notify, queued->notifier());
    queued->disconnect();
    direct->disconnect();
    EXPECT_EQ(0, notify.entryCount());
}
