/*
 * Tests a helper that subscribes to streams of a test video channel and forwards frames to an
 * observer through a task queue, which runs here when Qt events are processed. A table of
 * sequences selects streams and publishes picture or text frames. Each sequence then checks the
 * reports received, whether stream 2 is still held as a low-bandwidth subscription, and what each
 * stream was asked for while the helper exists and after it is destroyed. A second test checks
 * three more things: selecting the same stream twice does not subscribe again, frames published
 * faster than the queue runs collapse to the newest, and the helper logs debug lines on creation
 * and deletion.
 */
#include "IfApp.h"
#include "IfFrame.h"
#include "IfFrameAllocator.h"
#include "IfFrameMeta.h"
#include "LoadedCore.h"
#include "QIfPtr.h"
#include "QKovTaskScheduler.h"
#include "QVideoChannelHelper.h"
#include "QVideoChannelHelperObserver.h"
#include "QtMessageRecorder.h"
#include "TestVideoChannel.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One observer callback as the test sees it. Comparing it field by field lets whole vectors of
// reports be checked with EXPECT_EQ.
struct Report
{
    int stream;
    int item;
    int format;
    bool operator==(const Report& other) const
    {
        return stream == other.stream && item == other.item && format == other.format;
    }
};

class ChannelHelperRecorder : public QVideoChannelHelperObserver
{
public:
    void onChannelFrame(IfFrame* frame, int stream, int item) override
    {
        // The format is read from the frame's metadata, which is what tells pictures (V) from
        // texts (T) in the reports.
        reports.push_back({stream, item, frame->meta()->format()});
    }
    std::vector<Report> reports;
};

constexpr int V = IfFrameMeta::FormatYuv420;
constexpr int T = IfFrameMeta::FormatText;

// A step publishes a frame of `format` on `stream`, or with `select` set
// selects that stream; every step runs the queued callbacks afterwards.
struct ChannelHelperStep
{
    int stream;
    int format;
    bool select = false;
};

// live chooses whether the helper serves a live cell. reports is the full list expected after all
// steps, and lowBandwidthAtEnd is the expected isLowBandwidthSubscribed() at the end.
struct SequenceCase
{
    const char* name;
    bool live;
    std::vector<ChannelHelperStep> steps;
    std::vector<Report> reports;
    bool lowBandwidthAtEnd;
};

class VideoChannelHelper : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_core.load()); }

    // A text frame carries a fixed message; any other format gets a 32x16 video buffer. The format
    // is then set on the metadata, and each frame's time is 40 units after the previous one.
    void publish(TestVideoChannel& channel, int stream, int format)
    {
        IfFrame* out = nullptr;
        IfFrameAllocator* allocator = m_core.app()->frameAllocator();
        if (format == T)
            ASSERT_TRUE(allocator->allocText(&out, QStringLiteral("Device not connected")));
        else
            ASSERT_TRUE(allocator->allocVideo(&out, 32, 16, 0));
        QIfPtr<IfFrame> frame;
        frame.adopt(out);
        frame->meta()->setFormat(format);
        frame->meta()->setTime(++m_time * 40);
        channel.at(stream).publish(frame.get());
    }

    static void runQueued() { QCoreApplication::processEvents(); }

    LoadedCore m_core;
    QKovTaskScheduler m_queue;
    qint64 m_time = 0;
};

} // namespace

TEST_F(VideoChannelHelper, ForwardsTheChosenStreamAndBridgesLiveCellsWithStreamTwo)
{
    // In the first case stream 1 is selected. Its first text is kept back while stream 2's two
    // pictures are forwarded under stream 2. From stream 1's first picture on, only stream 1 is
    // reported, texts included, and stream 2's later picture is not.
    const SequenceCase cases[] = {
        {"live on 1: stream 2 until the first picture of 1, its text kept back",
         true,
         {{1, 0, true}, {1, T}, {2, V}, {2, V}, {1, V}, {2, V}, {1, T}, {1, V}},
         {{2, 4, V}, {2, 4, V}, {1, 4, V}, {1, 4, T}, {1, 4, V}},
         false},
        {"live on 0 without a picture yet keeps stream 2",
         true,
         {{0, 0, true}, {2, V}, {0, T}},
         {{2, 4, V}},
         true},
        {"an archive cell on 0 never takes stream 2",
         false,
         {{0, 0, true}, {2, V}, {0, T}, {0, V}},
         {{0, 4, T}, {0, 4, V}},
         false},
        {"a live cell on 2 uses its own stream only",
         true,
         {{2, 0, true}, {2, T}, {2, V}},
         {{2, 4, T}, {2, 4, V}},
         false},
        {"-1 after 1 drops both callbacks and the subscription",
         true,
         {{1, 0, true}, {-1, 0, true}, {1, V}, {2, V}},
         {},
         false},
        {"from 2 to 0 stream 2 turns into the stand-by picture",
         true,
         {{2, 0, true}, {0, 0, true}, {2, V}, {0, V}},
         {{2, 4, V}, {0, 4, V}},
         false},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        QIfPtr<TestVideoChannel> channel(new TestVideoChannel);
        ChannelHelperRecorder observer;
        {
            // The helper is built with item 4, which every report carries, and with the case's
            // live flag. It lives in an inner scope so that its destruction can be checked
            // afterwards.
            QVideoChannelHelper helper(&observer, channel.get(), &m_queue, 4, c.live);
            for (const ChannelHelperStep& step : c.steps) {
                if (step.select)
                    helper.setStream(step.stream);
                else
                    publish(*channel, step.stream, step.format);
                // Callbacks are queued, so events run after every step before the next one is
                // taken.
                runQueued();
            }
            EXPECT_EQ(c.reports, observer.reports);
            EXPECT_EQ(c.lowBandwidthAtEnd, helper.isLowBandwidthSubscribed());
            // Stream 2 is wanted at full size exactly while the stand-by
            // picture is held.
            const QMap<void*, QSize> expected =
                c.lowBandwidthAtEnd ? QMap<void*, QSize>{{&helper, QSize(65535, 65535)}} : QMap<void*, QSize>{};
            EXPECT_EQ(expected, channel->at(2).live);
        }
        // Once the helper is gone, none of the four streams keeps a subscription, and a picture
        // published on stream 2 reaches no observer.
        for (int stream = 0; stream < 4; ++stream) {
            EXPECT_TRUE(channel->at(stream).live.isEmpty()) << stream;
        }
        // Nothing reaches a deleted helper.
        observer.reports.clear();
        publish(*channel, 2, V);
        runQueued();
        EXPECT_TRUE(observer.reports.empty());
    }
}

TEST_F(VideoChannelHelper, TheSameStreamAgainChangesNothingAndTheDeadLineTellsTheAddress)
{
    QIfPtr<TestVideoChannel> channel(new TestVideoChannel);
    ChannelHelperRecorder observer;
    QtMessageRecorder messages;
    // A live helper for item 0. Its address is formatted as lowercase hex with a 0x prefix, as the
    // debug lines print it.
    auto* helper = new QVideoChannelHelper(&observer, channel.get(), &m_queue, 0, true);
    const QString address = QStringLiteral("0x%1").arg(quintptr(helper), 0, 16);
    helper->setStream(0);
    helper->setStream(0);
    // Stream 0 has no picture yet, so stream 2 is held with a single subscription, and selecting 0
    // again does not add a second one.
    EXPECT_EQ(1, channel->at(2).live.size());
    publish(*channel, 0, V);
    runQueued();
    publish(*channel, 0, V);
    runQueued();
    // A frame each, never twice: one callback per stream.
    EXPECT_EQ(2u, observer.reports.size());
    // A display thread that fell behind gets the newest frame only.
    publish(*channel, 0, V);
    publish(*channel, 0, V);
    runQueued();
    // Two publishes before one run give a single report, so the count goes from 2 to 3.
    EXPECT_EQ(3u, observer.reports.size());
    EXPECT_EQ(0, helper->stream());
    delete helper;
    // Each debug line appears exactly once, matched in the exact spacing the expected strings
    // give.
    EXPECT_EQ(1, messages.debugs(QStringLiteral(" Created %1").arg(address)));
    EXPECT_EQ(1, messages.debugs(QStringLiteral(" Deleted%1").arg(address)));
}
