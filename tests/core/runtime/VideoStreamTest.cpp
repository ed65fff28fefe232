/*
 * Tests QVideoStream on its own and as stream 1 of a channel. The parameterised suite plays
 * scripted subscription steps: each Step names an operation, a key and a size, then the expected
 * result and what the provider sees afterwards, namely the requested size, whether size and
 * subscription notifications were sent and which kinds of subscriber remain. Keys are addresses in
 * a static array, so a key number maps to the same pointer in every step. VideoStreamFrames checks
 * the frame a stream keeps for late readers, coded data that is published but not kept, and the
 * stopped flag.
 */
#include "FrameTestApp.h"
#include "IfFrameMeta.h"
#include "NotifyJournal.h"
#include "QIfPtr.h"
#include "QVideoChannel.h"
#include "QVideoStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Live and Other are separate subscription kinds; Change resizes an existing subscription of
// either kind, UnLive and UnOther remove one of the named kind.
enum class StreamOp { Live, Other, Change, UnLive, UnOther };

struct Step
{
    StreamOp op;
    int key;
    int width;
    int height;
    bool result;
    // What the provider sees afterwards.
    int requestedWidth;
    int requestedHeight;
    bool sizeNotified;
    bool subscriptionNotified;
    bool hasLive;
    bool hasOther;
};

struct Scenario
{
    const char* name;
    std::vector<Step> steps;
};

// Runs the steps on stream 1 of a channel, watched from the provider's side.
class VideoStreamSubscriptions : public ::testing::TestWithParam<Scenario>
{
protected:
    FrameTestApp m_app;
    QIfPtr<QVideoChannel> m_channel{new QVideoChannel(&m_app, "video.live.0.ovra.001.0")};
};

// Only the addresses are used, one per key number; key must be below 8.
void* keyOf(int key)
{
    static char keys[8];
    return &keys[key];
}

// The requested size is the largest width and the largest height taken separately over all
// subscribers of both kinds: 320x240 with 640x200 gives 640x240, and 320x240 again once the wider
// one leaves. A size notification is sent only when that size changes, a subscription notification
// only when a kind goes from none to some or from some to none, and a refused step changes
// nothing.
TEST_P(VideoStreamSubscriptions, RequestLargestWidthAndHeightSeparately)
{
    IfVideoChannelService* service = m_channel.get();
    NotifyJournal sizes(service->sizeNotify());
    NotifyJournal subscriptions(service->subscriptionNotify());
    IfVideoStream* stream = m_channel->stream(1);

    int number = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(testing::Message() << GetParam().name << ", step " << ++number);
        // Cleared before each step so the counts belong to that step alone.
        sizes.clear();
        subscriptions.clear();
        bool result = false;
        switch (step.op) {
        case StreamOp::Live: result = stream->subscribeLive(keyOf(step.key), step.width, step.height); break;
        case StreamOp::Other: result = stream->subscribeOther(keyOf(step.key), step.width, step.height); break;
        case StreamOp::Change: result = stream->changeSubscription(keyOf(step.key), step.width, step.height); break;
        case StreamOp::UnLive: result = stream->unsubscribeLive(keyOf(step.key)); break;
        case StreamOp::UnOther: result = stream->unsubscribeOther(keyOf(step.key)); break;
        }
        EXPECT_EQ(result, step.result);
        EXPECT_EQ(service->streamRequestedSize(1), QSize(step.requestedWidth, step.requestedHeight));
        EXPECT_EQ(sizes.count(), step.sizeNotified ? 1 : 0);
        EXPECT_EQ(subscriptions.count(), step.subscriptionNotified ? 1 : 0);
        EXPECT_EQ(service->streamHasLive(1), step.hasLive);
        EXPECT_EQ(service->streamHasOther(1), step.hasOther);
        EXPECT_EQ(service->streamHasAny(1), step.hasLive || step.hasOther);
        // Every notification names the channel's client side as object, stream index 1 as data and
        // 0 as value.
        for (const auto& entries : {sizes.entries(), subscriptions.entries()}) {
            for (const NotifyJournal::Entry& entry : entries) {
                EXPECT_EQ(entry.object, static_cast<IfVideoChannel*>(m_channel.get()));
                EXPECT_EQ(entry.data, 1);
                EXPECT_EQ(entry.value, 0);
            }
        }
    }
    // The other streams saw none of it.
    EXPECT_EQ(service->streamRequestedSize(0), QSize(0, 0));
    EXPECT_FALSE(service->streamHasAny(2));
}

// Columns: op, key, w, h | result, requested w x h, size notified,
// subscription notified, has live, has other.
INSTANTIATE_TEST_SUITE_P(
    Steps, VideoStreamSubscriptions,
    ::testing::Values(
        Scenario{"two live subscribers",
                 {{StreamOp::Live, 0, 320, 240, true, 320, 240, true, true, true, false},
                  {StreamOp::Live, 1, 640, 200, true, 640, 240, true, false, true, false},
                  {StreamOp::UnLive, 1, 0, 0, true, 320, 240, true, false, true, false},
                  {StreamOp::UnLive, 0, 0, 0, true, 0, 0, true, true, false, false}}},
        Scenario{"change of the only subscriber",
                 {{StreamOp::Live, 0, 640, 480, true, 640, 480, true, true, true, false},
                  {StreamOp::Change, 0, 320, 240, true, 320, 240, true, false, true, false},
                  {StreamOp::Change, 0, 320, 240, true, 320, 240, false, false, true, false}}},
        Scenario{"changes below and above the maximum",
                 {{StreamOp::Live, 0, 320, 240, true, 320, 240, true, true, true, false},
                  {StreamOp::Other, 1, 100, 100, true, 320, 240, false, true, true, true},
                  {StreamOp::Change, 1, 200, 50, true, 320, 240, false, false, true, true},
                  {StreamOp::Change, 1, 800, 50, true, 800, 240, true, false, true, true},
                  {StreamOp::UnLive, 0, 0, 0, true, 800, 50, true, true, false, true}}},
        Scenario{"kinds counted apart",
                 {{StreamOp::Live, 0, 10, 10, true, 10, 10, true, true, true, false},
                  {StreamOp::Live, 1, 10, 10, true, 10, 10, false, false, true, false},
                  // A first other subscriber is news even beside live ones.
                  {StreamOp::Other, 2, 10, 10, true, 10, 10, false, true, true, true},
                  {StreamOp::UnLive, 0, 0, 0, true, 10, 10, false, false, true, true},
                  {StreamOp::UnLive, 1, 0, 0, true, 10, 10, false, true, false, true},
                  {StreamOp::UnOther, 2, 0, 0, true, 0, 0, true, true, false, false}}},
        Scenario{"refusals change nothing",
                 {{StreamOp::Live, 0, 64, 48, true, 64, 48, true, true, true, false},
                  // One subscription per key, whatever its kind.
                  {StreamOp::Other, 0, 99, 99, false, 64, 48, false, false, true, false},
                  {StreamOp::Live, 0, 99, 99, false, 64, 48, false, false, true, false},
                  {StreamOp::Change, 1, 99, 99, false, 64, 48, false, false, true, false},
                  {StreamOp::UnLive, 1, 0, 0, false, 64, 48, false, false, true, false},
                  // No other subscriber at all: refused before anything moves.
                  {StreamOp::UnOther, 0, 0, 0, false, 64, 48, false, false, true, false},
                  {StreamOp::UnLive, 0, 0, 0, true, 0, 0, true, true, false, false},
                  {StreamOp::UnLive, 0, 0, 0, false, 0, 0, false, false, false, false}}}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::to_string(info.index); });

// An other subscriber exists here, so unlike the refused UnOther in the scenarios the wrong-kind
// check is reached and fails an assertion whose message contains "another kind".
TEST(VideoStream, UnsubscribingWithTheOtherKindIsACallerFault)
{
#ifdef QT_NO_DEBUG
    GTEST_SKIP() << "assertions are compiled out of this build";
#else
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    QVideoStream stream;
    int live = 0;
    int other = 0;
    ASSERT_TRUE(stream.subscribeLive(&live, 1, 1));
    ASSERT_TRUE(stream.subscribeOther(&other, 1, 1));
    EXPECT_DEATH(stream.unsubscribeOther(&live), "another kind");
#endif
}

class VideoStreamFrames : public ::testing::Test
{
protected:
    // A failed allocation is reported as a test failure and yields a null pointer.
    QIfPtr<IfFrame> text(const QString& text)
    {
        IfFrame* out = nullptr;
        EXPECT_TRUE(m_allocator.allocText(&out, text));
        QIfPtr<IfFrame> frame;
        frame.adopt(out);
        return frame;
    }

    // Declared before m_stream, so it is destroyed after the stream.
    QMediaFrameAllocator m_allocator;
    QVideoStream m_stream;
};

TEST_F(VideoStreamFrames, FreshStreamHasNoFrameAndNoSize)
{
    IfFrame* out = nullptr;
    EXPECT_FALSE(m_stream.lastFrame(&out));
    EXPECT_EQ(out, nullptr);
    // Set to -1 so the test sees info overwrite each of them with 0; null outputs are accepted
    // too.
    int width = -1, height = -1, format = -1, fps = -1;
    qint64 bitrate = -1;
    m_stream.info(&width, &height, &format, &fps, &bitrate);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(format, 0);
    EXPECT_EQ(fps, 0);
    EXPECT_EQ(bitrate, 0);
    m_stream.info(nullptr, nullptr, nullptr, nullptr, nullptr);
    m_stream.requestedSize(nullptr, nullptr);
    EXPECT_FALSE(m_stream.isStopped());
}

TEST_F(VideoStreamFrames, KeepsTheCurrentFrameForLateSubscribers)
{
    NotifyJournal frames(m_stream.frameNotify());
    IfFrame* picture = nullptr;
    ASSERT_TRUE(m_allocator.allocVideo(&picture, 64, 48, 0));
    QIfPtr<IfFrame> held;
    held.adopt(picture);

    m_stream.setFrame(picture);
    // Each setFrame notifies, even with the frame already current, giving two notifications.
    m_stream.setFrame(picture);   // the same frame is announced again
    ASSERT_EQ(frames.count(), 2);
    EXPECT_EQ(frames.entries()[1].object, picture);

    // A subscriber that comes later reads the frame, with its own reference.
    int late = 0;
    ASSERT_TRUE(m_stream.subscribeLive(&late, 64, 48));
    IfFrame* out = nullptr;
    // lastFrame hands out a reference of the caller's own, which the next line releases.
    ASSERT_TRUE(m_stream.lastFrame(&out));
    EXPECT_EQ(out, picture);
    EXPECT_EQ(out->decRef(), 1);
    // With a null out, lastFrame returns false even though a frame is kept.
    EXPECT_FALSE(m_stream.lastFrame(nullptr));
    int width = 0, height = 0;
    m_stream.info(&width, &height, nullptr, nullptr, nullptr);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);

    // The stream let go of the old frame: ours is the last reference.
    const QIfPtr<IfFrame> status = text("Device connected");
    m_stream.setFrame(status.get());
    // Once another frame replaces it, the stream no longer holds the picture, so releasing the
    // test's reference is the last one.
    EXPECT_EQ(held.detach()->decRef(), 0);
    m_stream.setFrame(nullptr);
    // Four notifications: the picture twice, the status text, then null.
    EXPECT_EQ(frames.count(), 4);
    EXPECT_EQ(frames.entries()[3].object, nullptr);
    EXPECT_FALSE(m_stream.lastFrame(&out));
    EXPECT_TRUE(m_stream.unsubscribeLive(&late));
}

TEST_F(VideoStreamFrames, PublishesCodedDataWithoutKeepingIt)
{
    NotifyJournal coded(m_stream.codedDataNotify());
    NotifyJournal frames(m_stream.frameNotify());
    IfFrame* packet = nullptr;
    ASSERT_TRUE(m_allocator.alloc(1000, &packet));
    QIfPtr<IfFrame> held;
    held.adopt(packet);
    // This format is what info reports afterwards, although the packet itself is not kept.
    packet->meta()->setFormat(2);

    m_stream.publishData(packet);
    // A null packet is not published: only one coded notification, and none on the frame notifier.
    m_stream.publishData(nullptr);
    ASSERT_EQ(coded.count(), 1);
    EXPECT_EQ(coded.entries()[0].object, packet);
    EXPECT_EQ(frames.count(), 0);
    int format = 0;
    m_stream.info(nullptr, nullptr, &format, nullptr, nullptr);
    EXPECT_EQ(format, 2);
    IfFrame* out = nullptr;
    EXPECT_FALSE(m_stream.lastFrame(&out));
    EXPECT_EQ(held.detach()->decRef(), 0);
}

TEST_F(VideoStreamFrames, StoppedIsNotifiedOnChangeOnly)
{
    NotifyJournal stopped(m_stream.stoppedNotify());
    // Starting from false, only the change to true and the change back notify, two in all.
    for (bool value : {false, true, true, false, false})
        m_stream.setStopped(value);
    EXPECT_EQ(stopped.count(), 2);
    EXPECT_FALSE(m_stream.isStopped());
}

} // namespace
