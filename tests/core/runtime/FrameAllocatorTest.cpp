/*
 * Tests the pooled frame allocator. Requested sizes round up to size classes whose frames are
 * reused after release and freed by trim once idle, while large requests bypass the pool. Typed
 * helpers lay out video, audio and text frames with their metadata. Counters framesInUse,
 * freeFrames and totalBytes expose pool state, and frames are reference counted: the last release
 * returns a frame to its class, or destroys it once the allocator is gone. One test stresses the
 * pool from eight threads, and another checks that the application hands out its own allocator.
 */
#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfFrameRaw.h"
#include "QApp.h"
#include "QIfPtr.h"
#include "QMediaFrameAllocator.h"

#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// Takes a frame from the allocator into a holder (which adopts its one reference).
QIfPtr<IfFrame> take(IfFrameAllocator& allocator, int size)
{
    QIfPtr<IfFrame> holder;
    IfFrame* frame = nullptr;
    // On refusal the holder stays empty, which callers check with ASSERT_TRUE.
    if (allocator.alloc(size, &frame))
        holder.adopt(frame);
    return holder;
}

} // namespace

TEST(FrameAllocator, ServesSizesFromTheirClassesAndLargeOnesUnpooled)
{
    struct Case
    {
        int size;
        int capacity;
        bool pooled;
    };
    // Capacity is the class size plus 16: sizes 1 and 1024 fit the 1024 class (1040), and 1025
    // moves to 2048 (2064). Classes end at 8 MiB, so 8388609 is served unpooled at its own size
    // plus 16. Unpooled frames count neither in framesInUse nor in totalBytes; for pooled frames
    // totalBytes adds the class size, which is capacity minus 16.
    const Case cases[] = {
        {1, 1040, true},
        {1024, 1040, true},
        {1025, 2064, true},
        {8388608, 8388624, true},
        {8388609, 8388625, false},
        {134217728, 134217744, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        QMediaFrameAllocator allocator;
        QIfPtr<IfFrame> frame = take(allocator, c.size);
        ASSERT_TRUE(frame);
        EXPECT_EQ(c.size, frame->size());
        EXPECT_EQ(c.capacity, frame->capacity());
        EXPECT_NE(nullptr, frame->data());
        EXPECT_EQ(c.pooled ? 1 : 0, allocator.framesInUse());
        EXPECT_EQ(c.pooled ? qint64(c.capacity - 16) : 0, allocator.totalBytes());
        // The whole buffer is ours to write.
        frame->data()[c.capacity - 1] = 1;
    }
}

TEST(FrameAllocator, RefusesSizesOutsideOneByteTo128MiB)
{
    QMediaFrameAllocator allocator;
    // Zero, negative sizes and one past 128 MiB (134217728) are refused, and the output pointer
    // keeps its sentinel instead of being cleared.
    for (int size : {0, -1, 134217729}) {
        IfFrame* untouched = reinterpret_cast<IfFrame*>(0x1);
        EXPECT_FALSE(allocator.alloc(size, &untouched)) << size;
        EXPECT_EQ(reinterpret_cast<IfFrame*>(0x1), untouched);
    }
    // A null output pointer is refused too, and no refusal leaves a frame or byte counted.
    EXPECT_FALSE(allocator.alloc(100, nullptr));
    EXPECT_EQ(0, allocator.framesInUse());
    EXPECT_EQ(0, allocator.totalBytes());
}

TEST(FrameAllocator, ReusesTheLastReturnedFrameWithResetMeta)
{
    QMediaFrameAllocator allocator;
    IfFrame* first = nullptr;
    {
        // 3000 bytes fall in the 4096 class. The later 2500-byte request falls in the same class,
        // so this released frame is handed back.
        QIfPtr<IfFrame> frame = take(allocator, 3000);
        first = frame.get();
        frame->meta()->setFormat(5);
        frame->meta()->setTime(1234);
        frame->meta()->setWidth(640);
        frame->raw()->setStride(0, 704);
    }
    EXPECT_EQ(0, allocator.framesInUse());
    EXPECT_EQ(1, allocator.freeFrames());

    QIfPtr<IfFrame> again = take(allocator, 2500);
    EXPECT_EQ(first, again.get());
    EXPECT_EQ(2500, again->size());
    // Meta fields are reset on reuse; raw strides are not, as the next check shows.
    EXPECT_EQ(0, again->meta()->format());
    EXPECT_EQ(0, again->meta()->time());
    EXPECT_EQ(0, again->meta()->width());
    // The raw part is the next user's to set.
    EXPECT_EQ(704, again->raw()->stride(0));
    EXPECT_EQ(1, allocator.framesInUse());
    EXPECT_EQ(0, allocator.freeFrames());
    // totalBytes counts the class size, 4096, not the 2500 requested.
    EXPECT_EQ(4096, allocator.totalBytes());
}

TEST(FrameAllocator, TrimFreesFramesIdleForAWholeInterval)
{
    QMediaFrameAllocator allocator;
    // Trimming an empty allocator is harmless.
    allocator.trim();
    {
        QIfPtr<IfFrame> a = take(allocator, 5000);
        QIfPtr<IfFrame> b = take(allocator, 5000);
        QIfPtr<IfFrame> c = take(allocator, 5000);
    }
    ASSERT_EQ(3, allocator.freeFrames());
    // The first trim after the frames came back only starts their idle interval; the second trim,
    // with no use in between, frees all three.
    allocator.trim();
    EXPECT_EQ(3, allocator.freeFrames()) << "freed before a whole interval passed";
    allocator.trim();
    EXPECT_EQ(0, allocator.freeFrames());
    EXPECT_EQ(0, allocator.totalBytes());
}

TEST(FrameAllocator, TrimKeepsWhatTheClassDippedIntoSinceTheLastTrim)
{
    QMediaFrameAllocator allocator;
    {
        QIfPtr<IfFrame> a = take(allocator, 5000);
        QIfPtr<IfFrame> b = take(allocator, 5000);
        QIfPtr<IfFrame> c = take(allocator, 5000);
    }
    allocator.trim();
    // Taken and returned in between: the low-water mark is 2.
    IfFrame* dipped = take(allocator, 5000).get();
    ASSERT_EQ(3, allocator.freeFrames());
    // Trim frees only the 2 frames that stayed free the whole interval and keeps 1, which leaves
    // one 8192-class frame in totalBytes.
    allocator.trim();
    EXPECT_EQ(1, allocator.freeFrames());
    EXPECT_EQ(8192, allocator.totalBytes());
    // The one kept is the one returned last.
    EXPECT_EQ(dipped, take(allocator, 6000).get());
}

TEST(FrameAllocator, LaysOutVideoFramesWithBorderAnd32ByteRows)
{
    struct Case
    {
        int width, height, border;
        int strideY, strideC;
        int offset0, offset1, offset2;
        int size, capacity;
    };
    // Worked example for 352x288 with border 16. The luma row is 352 + 2*16 = 384, and the chroma
    // row is 176 + 32 = 208, rounded up to 224. Each plane starts border rows and border bytes in,
    // so offset0 is 16*384 + 16 = 6160. The luma plane spans (288 + 32) * 384 = 122880, and adding
    // 16*224 + 16 gives offset1 126480. Each chroma plane spans (144 + 32) * 224 = 39424, giving
    // offset2 165904 and size 201728, which the 256 KiB class serves (262160).
    const Case cases[] = {
        {352, 288, 16, 384, 224, 6160, 126480, 165904, 201728, 262160},
        {1920, 1080, 0, 1920, 960, 0, 2073600, 2592000, 3110400, 4194320},
        {3, 3, 0, 32, 32, 0, 96, 128, 160, 1040},
    };
    QMediaFrameAllocator allocator;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " border " << c.border);
        IfFrame* out = nullptr;
        ASSERT_TRUE(allocator.allocVideo(&out, c.width, c.height, c.border));
        QIfPtr<IfFrame> frame;
        frame.adopt(out);
        EXPECT_EQ(c.size, frame->size());
        EXPECT_EQ(c.capacity, frame->capacity());
        // Video frames start with format 0 and time 0; width and height come from the request.
        EXPECT_EQ(0, frame->meta()->format());
        EXPECT_EQ(c.width, frame->meta()->width());
        EXPECT_EQ(c.height, frame->meta()->height());
        EXPECT_EQ(0, frame->meta()->time());
        EXPECT_EQ(c.strideY, frame->raw()->stride(0));
        EXPECT_EQ(c.strideC, frame->raw()->stride(1));
        EXPECT_EQ(c.strideC, frame->raw()->stride(2));
        EXPECT_EQ(c.offset0, frame->raw()->offset(0));
        EXPECT_EQ(c.offset1, frame->raw()->offset(1));
        EXPECT_EQ(c.offset2, frame->raw()->offset(2));
    }
}

TEST(FrameAllocator, RefusesPicturesWithoutPixelsOrBeyond128MiB)
{
    QMediaFrameAllocator allocator;
    IfFrame* out = nullptr;
    EXPECT_FALSE(allocator.allocVideo(&out, 0, 480, 16));
    EXPECT_FALSE(allocator.allocVideo(&out, 640, 0, 16));
    // Non-positive width or height is refused, and so is any border below zero.
    EXPECT_FALSE(allocator.allocVideo(&out, -640, 480, 0));
    // A negative border would put the planes before the buffer.
    EXPECT_FALSE(allocator.allocVideo(&out, 640, 480, -16));
    // 100000 x 100000 exceeds 128 MiB, and maximum int values are refused as well.
    EXPECT_FALSE(allocator.allocVideo(&out, 100000, 100000, 0));
    EXPECT_FALSE(allocator.allocVideo(&out, 2147483647, 2147483647, 2147483647));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(0, allocator.framesInUse());
}

TEST(FrameAllocator, AudioFramesHoldTwoBytesPerSample)
{
    QMediaFrameAllocator allocator;
    IfFrame* out = nullptr;
    EXPECT_FALSE(allocator.allocAudio(&out, 0, 8000));
    // 2147483647 samples at two bytes each exceed int, so this request is refused.
    EXPECT_FALSE(allocator.allocAudio(&out, 2147483647, 8000));
    ASSERT_TRUE(allocator.allocAudio(&out, 1000, 8000));
    QIfPtr<IfFrame> frame;
    frame.adopt(out);
    EXPECT_EQ(2000, frame->size());
    // Audio frames get format -1 and carry the sample rate and sample count in meta.
    EXPECT_EQ(-1, frame->meta()->format());
    EXPECT_EQ(8000, frame->meta()->sampleRate());
    EXPECT_EQ(1000, frame->meta()->sampleCount());
}

TEST(FrameAllocator, TextFramesHoldUtf16WithATerminatingZero)
{
    QMediaFrameAllocator allocator;
    IfFrame* out = nullptr;
    ASSERT_TRUE(allocator.allocText(&out, QStringLiteral("abc")));
    QIfPtr<IfFrame> text;
    text.adopt(out);
    // Three UTF-16 units plus a terminating zero make 8 bytes. Format 20 marks text, with no frame
    // type and no width.
    EXPECT_EQ(8, text->size());
    EXPECT_EQ(20, text->meta()->format());
    EXPECT_FALSE(text->meta()->frameType());
    EXPECT_EQ(0, text->meta()->width());
    const char16_t expected[] = {u'a', u'b', u'c', 0};
    EXPECT_EQ(0, std::memcmp(expected, text->data(), sizeof(expected)));

    // An empty string still yields a 2-byte frame holding only the zero.
    ASSERT_TRUE(allocator.allocText(&out, QString()));
    QIfPtr<IfFrame> empty;
    empty.adopt(out);
    EXPECT_EQ(2, empty->size());
    EXPECT_EQ(0, empty->data()[0]);
    EXPECT_EQ(0, empty->data()[1]);
}

TEST(FrameAllocator, CountsReturnToZeroAfterBusyThreads)
{
    QMediaFrameAllocator allocator;
    constexpr int kThreads = 8;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread seeds its generator with its own index, so runs repeat. A thread holds at
        // most 12 frames and allocates in about two of three steps, mixing video frames and raw
        // sizes up to 300000. Otherwise it releases a random held frame, and it trims every 500
        // steps.
        threads.emplace_back(QThread::create([&allocator, t] {
            std::mt19937 random(t);
            std::vector<QIfPtr<IfFrame>> held;
            for (int i = 0; i < 3000; ++i) {
                const int size = 1 + static_cast<int>(random() % 300000);
                if (held.size() < 12 && random() % 3 != 0) {
                    IfFrame* out = nullptr;
                    if (random() % 2 && allocator.allocVideo(&out, 16 + size % 700, 16 + size % 500, 16)) {
                        held.emplace_back();
                        held.back().adopt(out);
                    } else if (allocator.alloc(size, &out)) {
                        held.emplace_back();
                        held.back().adopt(out);
                    }
                    held.back()->data()[0] = static_cast<unsigned char>(i);
                } else if (!held.empty()) {
                    held.erase(held.begin() + static_cast<long>(random() % held.size()));
                }
                if (i % 500 == 0)
                    allocator.trim();
            }
        }));
        threads.back()->start();
    }
    for (auto& thread : threads)
        ASSERT_TRUE(thread->wait(60000));
    EXPECT_EQ(0, allocator.framesInUse());
    // Released frames went back to their classes, so some stay free until trimmed.
    EXPECT_GT(allocator.freeFrames(), 0);
    // Two trims in a row: the first starts the idle interval for the remaining free frames, and
    // the second frees them all.
    allocator.trim();
    allocator.trim();
    EXPECT_EQ(0, allocator.freeFrames());
    EXPECT_EQ(0, allocator.totalBytes());
}

TEST(FrameAllocator, FramesHeldBeyondTheAllocatorAreFreedWhenReleased)
{
    QIfPtr<IfFrame> pooled;
    QIfPtr<IfFrame> unpooled;
    {
        QMediaFrameAllocator allocator;
        pooled = take(allocator, 100000);
        unpooled = take(allocator, 9000000);
        // This frame returns to its class before the allocator closes; the other two are held past
        // its end.
        QIfPtr<IfFrame> returned = take(allocator, 100000);
    }
    // Still usable; released into a closed class, each is destroyed (the
    // sanitizer run sees a leak or a use after free otherwise).
    pooled->data()[99999] = 7;
    pooled->meta()->setTime(5);
    unpooled->data()[8999999] = 7;
    // detach gives up the holder's reference without releasing it, so this decRef is the last
    // release and is expected to report 0.
    EXPECT_EQ(0, pooled.detach()->decRef());
    EXPECT_EQ(0, unpooled.detach()->decRef());
}

TEST(FrameAllocator, ReferencesCountLikeAnyCountedObject)
{
    QMediaFrameAllocator allocator;
    IfFrame* frame = nullptr;
    ASSERT_TRUE(allocator.alloc(100, &frame));
    // The expected counts are 1 from incRef, then 1 and 0 from the two decRefs. After the last
    // decRef the frame no longer counts as in use.
    EXPECT_EQ(1, frame->incRef());
    EXPECT_EQ(1, frame->decRef());
    EXPECT_EQ(0, frame->decRef());
    EXPECT_EQ(0, allocator.framesInUse());

    IfFrame* large = nullptr;
    ASSERT_TRUE(allocator.alloc(9000000, &large));
    // An unpooled frame follows the same counting and is released on its last decRef.
    large->incRef();
    EXPECT_EQ(1, large->decRef());
    EXPECT_EQ(0, large->decRef());
}

TEST(FrameAllocator, TheApplicationOffersItsAllocator)
{
    // A directory that does not exist still yields an allocator.
    QApp app("/nonexistent/app", {"kov"}, 0);
    IfFrameAllocator* allocator = app.frameAllocator();
    ASSERT_NE(nullptr, allocator);
    void* out = nullptr;
    EXPECT_TRUE(allocator->query(IfFrameAllocator::IID, &out));
    EXPECT_EQ(static_cast<void*>(allocator), out);
    IfFrame* frame = nullptr;
    // 640x480 with border 16 comes from a pooled class, so releasing it leaves one free frame.
    ASSERT_TRUE(allocator->allocVideo(&frame, 640, 480, 16));
    frame->decRef();
    EXPECT_EQ(1, allocator->freeFrames());
}
