// Archive players end to end: the real core connected to the simulated
// recording server, whose recording the players step through at the pace
// of their state, pictures arriving on the archive channel.
#include "ArchivePlayerInterface.h"
#include "ArchiveTestSupport.h"
#include "IfApp.h"
#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfObjectManager.h"
#include "IfVideoChannel.h"
#include "IfVideoStream.h"
#include "OvraSimRecording.h"
#include "QCoreCallback.h"
#include "QIfPtr.h"
#include "QKovArchive.h"
#include "QKovArchivePlayer.h"
#include "QKovTaskScheduler.h"
#include "TestCoreApp.h"
#include "TestKov.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using ovrasim::OvraSimRecording;

// All recording times below are offsets from the simulated recording's begin and end.
constexpr qint64 kBegin = OvraSimRecording::kBegin;
constexpr qint64 kEnd = OvraSimRecording::kEnd;

// Every picture the archive channel shows, with the time it showed up.
class FrameLog
{
public:
    // The clock starts at construction, so the wall times logged are milliseconds since the log
    // was made.
    explicit FrameLog(IfVideoStream* stream) : m_stream(stream) { m_clock.start(); }

    // The stream's last frame is taken as an owned reference and adopted, so it is released when
    // `frame` goes out of scope. A notification whose frame has the same time as the previous
    // entry is not logged again, so each picture counts once. The mutex guards the vector, which
    // frames() and clear() also use.
    void onFrame()
    {
        IfFrame* out = nullptr;
        if (!m_stream->lastFrame(&out))
            return;
        QIfPtr<IfFrame> frame;
        frame.adopt(out);
        QMutexLocker lock(&m_mutex);
        const qint64 time = frame->meta()->time();
        if (m_frames.empty() || m_frames.back().first != time)
            m_frames.push_back({time, m_clock.elapsed()});
    }

    // Returns a copy made under the lock, so callers can scan it while frames keep arriving.
    std::vector<std::pair<qint64, qint64>> frames()
    {
        QMutexLocker lock(&m_mutex);
        return m_frames;
    }

    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_frames.clear();
    }

    bool has(qint64 time)
    {
        for (const auto& f : frames())
            if (f.first == time)
                return true;
        return false;
    }

private:
    IfVideoStream* m_stream;
    QElapsedTimer m_clock;
    QMutex m_mutex;
    std::vector<std::pair<qint64, qint64>> m_frames;
};

// The median wall-clock gap between frames that follow each other in time,
// skipping the first `skip` frames.
qint64 medianGap(const std::vector<std::pair<qint64, qint64>>& frames, size_t skip)
{
    std::vector<qint64> gaps;
    // For wall times 0, 40, 85 and 120 with skip 0, the gaps are 40, 45 and 35. nth_element puts
    // the middle one, 40, at index 1. Fewer than skip + 2 frames give no gap, and the result is
    // −1.
    for (size_t i = skip + 1; i < frames.size(); ++i)
        gaps.push_back(frames[i].second - frames[i - 1].second);
    if (gaps.empty())
        return -1;
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    return gaps[gaps.size() / 2];
}

} // namespace

TEST(ArchivePlayerCore, PlayersStepTheServersRecordingAtThePaceOfTheirState)
{
    // The simulated site serves three archive channels, which is why the archive below is expected
    // to have three players.
    SimArchiveSite site(3);
    ASSERT_TRUE(site.error.isEmpty()) << qPrintable(site.error);
    TestCoreApp& core = *site.core;
    const QString name = QStringLiteral("video.arch.0.ovra.001.0");
    QIfPtr<IfVideoChannel> channel = waitForVideoChannel(core.app(), name);
    ASSERT_TRUE(channel);

    QKovTaskScheduler gui;
    TestKov kov;
    kov.parts.app = core.app();
    kov.parts.guiThread = &gui;
    QKovArchive archive(&kov, nullptr);
    archive.start();
    ASSERT_EQ(3, archive.playerCount());
    ArchivePlayerInterface* player = archive.player(0);

    IfVideoStream* stream = channel->stream(0);
    ASSERT_TRUE(stream);
    int subscriber = 0;
    // A live subscription at 176×144 makes the stream deliver pictures, which then show up through
    // frameNotify.
    ASSERT_TRUE(stream->subscribeLive(&subscriber, 176, 144));
    FrameLog log(stream);
    QCoreCallback callbacks;
    ASSERT_TRUE(callbacks.connect(stream->frameNotify(), &log, &FrameLog::onFrame));

    // The map range reaches 10 s past each end of the recording, so the whole recording is inside
    // it.
    player->setMapRange(kBegin - 10000, kEnd + 10000);
    ASSERT_TRUE(player->seek(kBegin + 2000));
    // The wait ends once the player knows the recording's first time and has finished syncing
    // after the seek.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->minTime() == kBegin && !player->isSyncing(); }, 20000));
    EXPECT_GT(player->maxTime(), kEnd - 1000);

    const struct
    {
        bool (ArchivePlayerInterface::*command)();
        int state;
        qint64 gap;
    } paces[] = {{&ArchivePlayerInterface::playX1, PlayX1, 40}, {&ArchivePlayerInterface::playX2, PlayX2, 20}};
    for (const auto& pace : paces) {
        SCOPED_TRACE(pace.state);
        ASSERT_TRUE(player->stop());
        log.clear();
        ASSERT_TRUE((player->*pace.command)());
        EXPECT_EQ(pace.state, player->state());
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.frames().size() >= 30; }, 10000));
        const auto frames = log.frames();
        for (size_t i = 1; i < frames.size(); ++i)
            ASSERT_EQ(frames[i - 1].first + 40, frames[i].first) << i;
        // The first two gaps are skipped because playback is still starting up; the median must
        // then be within 8 ms of the pace.
        EXPECT_NEAR(double(pace.gap), double(medianGap(frames, 2)), 8.0);
    }

    // One step is one frame.
    ASSERT_TRUE(player->stop());
    const qint64 stopped = player->position();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.has(stopped); }, 10000));
    log.clear();
    ASSERT_TRUE(player->stepForw());
    EXPECT_EQ(stopped + 40, player->position());
    EXPECT_EQ(Stopped, player->state());
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.has(stopped + 40); }, 10000));
    // Only the stepped-to frame arrives after the clear: a step shows exactly one picture and
    // stays Stopped.
    EXPECT_EQ(1u, log.frames().size());

    // Across the 10 s gap: the frame after it within 1.5 s (a busy machine
    // may be late, never by seconds), then the recorded pace again.
    ASSERT_TRUE(player->seek(kBegin + 19000));
    EXPECT_EQ(Stopped, player->state());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->isSyncing() && player->position() >= kBegin + 19000; }, 10000));
    log.clear();
    ASSERT_TRUE(player->playX1());
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.has(kBegin + 30200); }, 10000));
    std::map<qint64, qint64> wall;
    for (const auto& f : log.frames())
        wall[f.first] = f.second;
    ASSERT_EQ(1u, wall.count(kBegin + 20000)) << "the gap's text";
    const qint64 across = wall[kBegin + 30000] - wall[kBegin + 20000];
    // The 10 s gap in the recording may take about 1.3 s to 3 s of wall time, but it must not be
    // played out in real time.
    EXPECT_GE(across, 1300);
    EXPECT_LT(across, 3000);
    // The pace is measured only from the first frame after the gap onward.
    std::vector<std::pair<qint64, qint64>> after(wall.find(kBegin + 30000), wall.end());
    EXPECT_NEAR(40.0, double(medianGap(after, 0)), 8.0);

    // A seek while playing keeps playing; a connection change stops.
    ASSERT_TRUE(player->seek(kBegin + 5000));
    EXPECT_EQ(PlayX1, player->state());
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->position() > kBegin + 5200; }, 10000));
    // The connection-loss slot is invoked directly, with the same effect as a lost connection to
    // the server.
    ASSERT_TRUE(QMetaObject::invokeMethod(archive.playerObject(0), "onConnectionStateChanged", Q_ARG(bool, false)));
    EXPECT_EQ(Stopped, player->state());

    // The callbacks are disconnected before the subscription ends and the archive stops, so no
    // notification reaches the log afterwards.
    callbacks.disconnectAll();
    stream->unsubscribeLive(&subscriber);
    archive.stop();
}
