/*
 * Tests QFrameQueue, a FIFO that holds one reference to each frame it receives. When a new frame's
 * time is more than 500 ms after the oldest queued frame, the whole backlog is dropped and only
 * the new frame stays. A flagged text frame never triggers that drop. A size cap drops the backlog
 * when times never advance. dequeue hands the caller its reference or, without an out pointer,
 * releases it. Every test checks the allocator's live-frame count to prove that dropped frames
 * were released.
 */
#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "QFrameQueue.h"
#include "QIfPtr.h"
#include "QMediaFrameAllocator.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Frames from core's allocator, with the metadata the queue reads.
class FrameQueueTest : public ::testing::Test
{
protected:
    // By default the frame is unflagged video, which is the kind of frame that can trigger a drop.
    QIfPtr<IfFrame> frame(qint64 time, int format = IfFrameMeta::FormatYuv420, bool frameType = false)
    {
        QIfPtr<IfFrame> holder;
        IfFrame* out = nullptr;
        EXPECT_TRUE(m_allocator.alloc(64, &out));
        holder.adopt(out);
        holder->meta()->setTime(time);
        holder->meta()->setFormat(format);
        holder->meta()->setFrameType(frameType);
        return holder;
    }

    // The times of the queued frames, oldest first; empties the queue.
    static std::vector<qint64> drain(QFrameQueue& queue)
    {
        std::vector<qint64> times;
        IfFrame* out = nullptr;
        // Each dequeued reference belongs to the caller, so it is released right after its time is
        // read; the loop ends when dequeue reports an empty queue.
        while (queue.dequeue(&out)) {
            times.push_back(out->meta()->time());
            out->decRef();
        }
        return times;
    }

    QMediaFrameAllocator m_allocator;
};

// One frame to enqueue: its time, format and flag.
struct Feed
{
    qint64 time;
    int format;
    bool frameType;
};

// A named sequence of frames and the times expected to remain, oldest first; the name labels
// failures through SCOPED_TRACE.
struct DropCase
{
    const char* name;
    std::vector<Feed> feed;
    std::vector<qint64> kept;
};

} // namespace

TEST_F(FrameQueueTest, DropsTheWholeBacklogOnceTheNewFrameIsMoreThan500msAfterTheOldest)
{
    constexpr int video = IfFrameMeta::FormatYuv420;
    constexpr int audio = IfFrameMeta::FormatAudio;
    constexpr int text = IfFrameMeta::FormatText;
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    // Worked cases: 501 - 0 = 501 > 500 drops 0, 200 and 400; 500 - 0 is not more than 500, so
    // everything stays; 600 - 0 drops, even though 600 - 450 is only 150; 0 - 1000 is negative and
    // keeps the backlog. At the limits, min followed by max must drop, and max followed by min
    // must keep, without the difference overflowing.
    const DropCase cases[] = {
        {"within 500 ms all stay", {{0, video, false}, {200, video, false}, {400, video, false}}, {0, 200, 400}},
        {"501 empties first", {{0, video, false}, {200, video, false}, {400, video, false}, {501, video, false}},
         {501}},
        {"exactly 500 keeps", {{0, video, false}, {200, video, false}, {500, video, false}}, {0, 200, 500}},
        {"measured from the oldest, not the newest",
         {{0, video, false}, {450, video, false}, {600, video, false}}, {600}},
        {"audio frames too", {{1000, audio, false}, {1600, audio, false}}, {1600}},
        {"a flagged text frame never empties",
         {{0, video, false}, {200, video, false}, {5000, text, true}}, {0, 200, 5000}},
        {"flagged video and audio are not exempt",
         {{0, video, false}, {900, video, true}, {1300, audio, true}}, {900, 1300}},
        {"an unflagged text frame is not exempt", {{0, video, false}, {501, text, false}}, {501}},
        {"an older frame keeps the backlog", {{1000, video, false}, {0, video, false}}, {1000, 0}},
        {"times at the ends of the range do not wrap", {{min, video, false}, {max, video, false}}, {max}},
        {"nor backwards", {{max, video, false}, {min, video, false}}, {max, min}},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh queue per case, so the cases do not affect one another.
        QFrameQueue queue;
        // The frame's temporary holder dies at the end of each statement, so the queue's reference
        // is what keeps the frame alive.
        for (const Feed& f : c.feed)
            queue.enqueue(frame(f.time, f.format, f.frameType).get());
        EXPECT_EQ(c.kept, drain(queue));
    }
    // Every dropped or drained frame went back to the allocator.
    EXPECT_EQ(0, m_allocator.framesInUse());
}

TEST_F(FrameQueueTest, DropsTheBacklogPastTheCapWhenTimesNeverAdvance)
{
    QFrameQueue queue;
    // All times are equal, so the 500 ms rule never fires and only the cap can drop.
    for (int i = 0; i < QFrameQueue::kMaxFrames; ++i)
        queue.enqueue(frame(1000).get());
    EXPECT_EQ(QFrameQueue::kMaxFrames, queue.size());
    // A flagged status frame is never the one that empties the queue.
    queue.enqueue(frame(1000, IfFrameMeta::FormatText, true).get());
    EXPECT_EQ(QFrameQueue::kMaxFrames + 1, queue.size());

    // A queue holding kMaxFrames + 1 frames is past the cap, so this unflagged frame drops all of
    // them and stays alone; only one frame is still alive.
    queue.enqueue(frame(1000).get());
    EXPECT_EQ(1, queue.size());
    EXPECT_EQ(1, m_allocator.framesInUse());
}

TEST_F(FrameQueueTest, DequeueHandsOverTheReferenceOrDropsTheFrame)
{
    QFrameQueue queue;
    IfFrame* out = nullptr;
    // An empty queue reports false.
    EXPECT_FALSE(queue.dequeue(&out));
    EXPECT_EQ(nullptr, out);
    // A null frame is ignored and nothing is queued.
    queue.enqueue(nullptr);
    EXPECT_TRUE(queue.isEmpty());

    queue.enqueue(frame(10).get());
    queue.enqueue(frame(20).get());
    EXPECT_EQ(2, m_allocator.framesInUse());
    // Without an out pointer the oldest is released and the answer is false.
    EXPECT_FALSE(queue.dequeue(nullptr));
    EXPECT_EQ(1, m_allocator.framesInUse());
    // Frame 10 was released by the call above, so 20 is what remains.
    ASSERT_TRUE(queue.dequeue(&out));
    EXPECT_EQ(20, out->meta()->time());
    // The caller holds the only reference now.
    EXPECT_EQ(1, m_allocator.framesInUse());
    out->decRef();
    EXPECT_EQ(0, m_allocator.framesInUse());

    // The destructor releases what is still queued.
    {
        // Two frames are queued and never dequeued, so they are released only when the queue goes
        // out of scope.
        QFrameQueue other;
        other.enqueue(frame(1).get());
        other.enqueue(frame(2).get());
        EXPECT_EQ(2, m_allocator.framesInUse());
    }
    EXPECT_EQ(0, m_allocator.framesInUse());
}
