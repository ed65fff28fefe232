// Archive players over scripted reader streams: the pace of each state, the
// way back after a gap, steps, seeks, the stream's notices and the map range.
#include "ArchivePlayerInterface.h"
#include "QCoreTaskMethod.h"
#include "QFramePacer.h"
#include "QKovArchive.h"
#include "QKovArchivePlayer.h"
#include "QKovTaskScheduler.h"
#include "ArchiveTestSupport.h"
#include "WallClockShift.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>

namespace {

constexpr qint64 kT0 = 1767225600000LL; // 2026-01-01 00:00 UTC
constexpr qint64 kFrameMs = 40;

// Frame times every 40 ms in [begin, end).
QVector<qint64> frames(qint64 begin, qint64 end)
{
    QVector<qint64> out;
    for (qint64 t = begin; t < end; t += kFrameMs)
        out.append(t);
    return out;
}

qint64 medianInterval(const std::vector<ScriptedStream::Step>& steps, size_t from)
{
    std::vector<qint64> gaps;
    for (size_t i = from + 1; i < steps.size(); ++i)
        gaps.push_back(steps[i].wallMs - steps[i - 1].wallMs);
    if (gaps.empty())
        return -1;
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    return gaps[gaps.size() / 2];
}

// Runs once in the GUI scheduler: everything the player posted there before
// has run when it did.
struct GuiMarker
{
    std::atomic<bool> ran{false};
    void run() { ran = true; }
};

class ArchivePlayer : public ::testing::Test
{
protected:
    void make(const std::vector<QVector<qint64>>& readers)
    {
        m_players = std::make_unique<ScriptedPlayers>(readers);
        m_app = m_players->app.get();
        m_archive = m_players->archive.get();
    }

    void TearDown() override { m_players.reset(); }

    QKovArchivePlayer* player(int number = 0)
    {
        return qobject_cast<QKovArchivePlayer*>(m_archive->playerObject(number));
    }

    // Lets the GUI scheduler run what the player posted so far.
    void drainGui()
    {
        GuiMarker marker;
        auto* task = new QCoreTaskMethod<GuiMarker>(&marker, &GuiMarker::run);
        task->incRef();
        m_players->gui.post(task);
        EXPECT_TRUE(QTest::qWaitFor([&] { return marker.ran.load(); }, 10000));
        task->cancel();
        task->decRef();
    }

    // Seeks and lets the stream find its frames. The stream's notices reach
    // the archive thread before any later command does.
    void seekReady(qint64 time)
    {
        ASSERT_TRUE(player()->seek(time));
        stream()->ready();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !player()->isSyncing(); }, 10000));
    }

    ScriptedStream* stream(int number = 0) { return m_app->stream(number); }

    std::unique_ptr<ScriptedPlayers> m_players;
    ScriptedApp* m_app = nullptr;
    QKovArchive* m_archive = nullptr;
};

} // namespace

TEST(FramePacer, TheDelayFollowsTheAnchorScaledBySpeedAndIsBounded)
{
    const struct
    {
        int divisor;
        qint64 next;
        qint64 now;
        qint64 delay;
    } cases[] = {
        {1, 1040, 10000, 40},     // recorded speed
        {2, 1040, 10000, 20},     // twice the speed
        {-1, 960, 10000, 40},     // backward: falling stream times
        {1, 6000, 10000, 1500},   // 5 s ahead waits at most 1.5 s
        {1, 1040, 10100, 0},      // already late: at once
        {-1, 1040, 10000, 0},     // backward, a frame behind the anchor
        {0, 9000, 10000, 0},      // no pacing
    };
    for (const auto& c : cases) {
        QFramePacer pacer(nullptr, nullptr);
        pacer.setDivisor(c.divisor);
        pacer.anchor(1000, 10000);
        EXPECT_EQ(c.delay, pacer.delay(c.next, c.now)) << c.divisor << " " << c.next << " " << c.now;
    }
    QFramePacer pacer(nullptr, nullptr);
    EXPECT_FALSE(pacer.schedule(1040)) << "no anchor, no tick";
}

TEST(FramePacer, AWallClockStepNeitherHoldsBackNorRushesTheFramesDue)
{
    // Half a second of recorded time after the anchor, at recorded speed.
    for (const qint64 step : {-3600LL * 1000, 3600LL * 1000}) {
        QFramePacer pacer(nullptr, nullptr);
        pacer.anchor(1000, QFramePacer::now());
        WallClockShift shift(step);
        const qint64 wait = pacer.delay(1500, QFramePacer::now());
        EXPECT_LE(wait, 500) << step;
        EXPECT_GE(wait, 400) << step;
    }
}

TEST_F(ArchivePlayer, OnePlayerPerReaderFreshAndNamedLikeItsInterfaces)
{
    make({frames(kT0, kT0 + 1000), frames(kT0, kT0 + 1000), frames(kT0, kT0 + 1000)});
    ASSERT_EQ(3, m_archive->playerCount());
    for (int number = 0; number < 3; ++number) {
        ArchivePlayerInterface* p = m_archive->player(number);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(Stopped, p->state());
        EXPECT_FALSE(p->isSyncing());
        EXPECT_EQ(0, p->position());
        EXPECT_EQ(0, p->mapRangeBegin());
        EXPECT_EQ(0, p->mapRangeEnd());
        EXPECT_EQ(kT0, p->minTime());
        EXPECT_EQ(kT0 + 960, p->maxTime());
        EXPECT_TRUE(stream(number)->hasObserver());
    }
    for (int number : {-1, 3}) {
        EXPECT_EQ(nullptr, m_archive->player(number));
        EXPECT_EQ(nullptr, m_archive->playerObject(number));
    }
    QObject* object = m_archive->playerObject(1);
    EXPECT_EQ(static_cast<ArchivePlayerInterface*>(player(1)), qobject_cast<ArchivePlayerInterface*>(object));
    for (const char* name : {"QKovArchivePlayer", "ArchivePlayerInterface", "com.ordex.Kov.ArchivePlayerInterface/1.0",
                             "IfMediaStreamObserver"})
        EXPECT_NE(nullptr, object->qt_metacast(name)) << name;
    EXPECT_EQ(nullptr, object->qt_metacast("ArchiveInterface"));
    // Invokable by name, as the container calls it.
    qint64 begin = 0;
    EXPECT_TRUE(QMetaObject::invokeMethod(object, "minTime", Q_RETURN_ARG(qint64, begin)));
    EXPECT_EQ(kT0, begin);

    // The players leave their streams with the archive object.
    m_players->archive.reset();
    EXPECT_FALSE(stream(0)->hasObserver());
}

TEST_F(ArchivePlayer, EachStateStepsAtItsPace)
{
    make({frames(kT0, kT0 + 10000)});
    const struct
    {
        const char* command;
        int state;
        qint64 interval;
        qint64 direction;
    } cases[] = {
        {"playX1", PlayX1, 40, 1},
        {"playX2", PlayX2, 20, 1},
        {"playBack", PlayBack, 40, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(player()->stop());
        seekReady(kT0 + 5000);
        stream()->clearSteps();
        ASSERT_TRUE(QMetaObject::invokeMethod(player(), c.command));
        EXPECT_EQ(c.state, player()->state());
        ASSERT_TRUE(QTest::qWaitFor([&] { return stream()->steps().size() >= 16; }, 10000));
        const auto steps = stream()->steps();
        EXPECT_EQ(kT0 + 5000 + c.direction * kFrameMs, steps[0].time);
        for (size_t i = 1; i < steps.size(); ++i)
            ASSERT_EQ(steps[i - 1].time + c.direction * kFrameMs, steps[i].time) << i;
        // The first frame goes at once; the median skips the anchor's lead.
        EXPECT_NEAR(double(c.interval), double(medianInterval(steps, 2)), 8.0);
        // No drift: the pace runs on a straight line through its anchor. The
        // later half of the steps lies on it (the median of their distances
        // from it: one step that a busy machine held up is no drift).
        std::vector<double> off;
        for (size_t i = steps.size() / 2; i < steps.size(); ++i) {
            const double due = double((steps[i].time - steps[1].time) * c.direction) * c.interval / kFrameMs;
            off.push_back(double(steps[i].wallMs - steps[1].wallMs) - due);
        }
        std::nth_element(off.begin(), off.begin() + off.size() / 2, off.end());
        EXPECT_NEAR(0.0, off[off.size() / 2], 60.0);
    }

    // As fast as the stream delivers: 4 s of recording in far less.
    ASSERT_TRUE(player()->stop());
    seekReady(kT0 + 1000);
    stream()->clearSteps();
    ASSERT_TRUE(player()->playMax());
    ASSERT_TRUE(QTest::qWaitFor([&] { return stream()->steps().size() >= 100; }, 10000));
    const auto steps = stream()->steps();
    EXPECT_LT(steps[99].wallMs - steps[0].wallMs, 1000);
}

TEST_F(ArchivePlayer, AfterAGapTheFramesKeepTheRecordedPace)
{
    // A second of frames, nothing for 3 s, another second.
    QVector<qint64> times = frames(kT0, kT0 + 1000);
    times += frames(kT0 + 4000, kT0 + 5000);
    make({times});
    ASSERT_TRUE(player()->playX1());
    seekReady(kT0 + 800);
    const auto stepped = [&](qint64 time) {
        for (const auto& s : stream()->steps())
            if (s.time == time)
                return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return stepped(kT0 + 4400); }, 10000));
    std::map<qint64, qint64> wall;
    for (const auto& s : stream()->steps())
        wall[s.time] = s.wallMs;
    // The frame after the gap waits at most 1.5 s, not the recording's 3 s
    // (the upper bound lies between the two: a busy machine may be late).
    const qint64 across = wall[kT0 + 4000] - wall[kT0 + 960];
    EXPECT_GE(across, 1400);
    EXPECT_LT(across, 2250);
    // ... and the ones after it come at the recorded pace again, on a line
    // through the first of them. One step a busy machine held up is caught
    // up by the next, so the median interval and the median distance from
    // the line are judged, not each step alone.
    std::vector<qint64> intervals;
    std::vector<qint64> off;
    for (qint64 t = kT0 + 4040; t <= kT0 + 4400; t += kFrameMs) {
        intervals.push_back(wall[t] - wall[t - kFrameMs]);
        off.push_back(wall[t] - wall[kT0 + 4000] - (t - kT0 - 4000));
    }
    std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
    EXPECT_NEAR(40.0, double(intervals[intervals.size() / 2]), 8.0);
    std::nth_element(off.begin(), off.begin() + off.size() / 2, off.end());
    EXPECT_NEAR(0.0, double(off[off.size() / 2]), 60.0);
}

TEST_F(ArchivePlayer, StepsSeeksAndTheStreamsNotices)
{
    make({frames(kT0, kT0 + 10000)});
    QSignalSpy states(player(), &QKovArchivePlayer::stateChanged);
    QSignalSpy syncing(player(), &QKovArchivePlayer::syncingChanged);
    seekReady(kT0 + 2000);
    drainGui();
    EXPECT_EQ(Stopped, player()->state()) << "a seek changes no state";
    EXPECT_EQ(1, states.count()) << "but tells the views";
    EXPECT_TRUE(stream()->steps().empty());

    // A step is one frame and stops the player.
    ASSERT_TRUE(player()->stepForw());
    ASSERT_EQ(1u, stream()->steps().size());
    EXPECT_EQ(kT0 + 2040, player()->position());
    EXPECT_EQ(Stopped, player()->state());
    ASSERT_TRUE(player()->stepBack());
    ASSERT_EQ(2u, stream()->steps().size());
    EXPECT_EQ(kT0 + 2000, player()->position());
    EXPECT_EQ(1, stream()->mode());

    // Playing again in the same state re-anchors but tells nobody.
    ASSERT_TRUE(player()->playX1());
    drainGui();
    const int afterPlay = states.count();
    ASSERT_TRUE(player()->playX1());
    drainGui();
    EXPECT_EQ(afterPlay, states.count());

    // A seek while playing keeps playing, from the target on.
    ASSERT_TRUE(player()->seek(kT0 + 7000));
    EXPECT_EQ(kT0 + 7000, player()->position());
    EXPECT_EQ(PlayX1, player()->state());
    drainGui();
    EXPECT_EQ(afterPlay + 1, states.count());
    ASSERT_TRUE(QTest::qWaitFor([&] { return player()->isSyncing(); }, 10000));
    // Nothing is stepped while the stream waits for data, whatever is asked.
    stream()->clearSteps();
    ASSERT_TRUE(player()->playX1());
    EXPECT_TRUE(stream()->steps().empty());
    stream()->ready();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stream()->steps().empty(); }, 10000));
    EXPECT_EQ(kT0 + 7040, stream()->steps().front().time);
    drainGui();
    EXPECT_GE(syncing.count(), 2);

    // The stream cannot deliver: Error, which a seek keeps and a play leaves.
    for (qint64 notice : {IfMediaStream::kNothingNow, IfMediaStream::kCannotDeliver}) {
        SCOPED_TRACE(notice);
        stream()->announce(notice);
        ASSERT_TRUE(QTest::qWaitFor([&] { return player()->state() == Error; }, 10000));
        const int before = states.count();
        ASSERT_TRUE(player()->seek(kT0 + 3000));
        EXPECT_EQ(Error, player()->state());
        stream()->ready();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !player()->isSyncing(); }, 10000));
        drainGui();
        EXPECT_GT(states.count(), before);
        stream()->clearSteps();
        EXPECT_EQ(Error, player()->state());
        EXPECT_TRUE(stream()->steps().empty()) << "Error never ticks";
        ASSERT_TRUE(player()->playX1());
        EXPECT_EQ(PlayX1, player()->state());
        EXPECT_FALSE(stream()->steps().empty()) << "the first frame goes at once";
    }

    // Any change of the connection stops the player.
    for (bool connected : {false, true}) {
        ASSERT_TRUE(player()->playX2());
        ASSERT_TRUE(QMetaObject::invokeMethod(player(), "onConnectionStateChanged", Q_ARG(bool, connected)));
        EXPECT_EQ(Stopped, player()->state()) << connected;
    }
}

TEST_F(ArchivePlayer, PlayWithNothingSoughtStartsWhereTheShownRangeMeetsTheRecording)
{
    // Recorded from kT0 for 10 s.
    const struct
    {
        qint64 mapBegin;
        qint64 mapEnd;
        const char* command;
        qint64 start;
    } cases[] = {
        {0, 0, "playX1", kT0},                                // no range shown yet
        {kT0 - 3600000, kT0 + 3600000, "playX1", kT0},        // the range begins before the recording
        {kT0 + 4000, kT0 + 8000, "playX1", kT0 + 4000},       // ... within it
        {kT0 + 20000, kT0 + 30000, "playX1", kT0},            // ... after it
        {kT0 + 4000, kT0 + 8000, "stepForw", kT0 + 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 from %2").arg(c.command).arg(c.mapBegin - kT0).toStdString());
        make({frames(kT0, kT0 + 10000)});
        if (c.mapEnd)
            player()->setMapRange(c.mapBegin, c.mapEnd);
        ASSERT_TRUE(QMetaObject::invokeMethod(player(), c.command));
        EXPECT_EQ(1, stream()->seeks());
        EXPECT_EQ(c.start, player()->position());
        stream()->ready();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !stream()->steps().empty(); }, 10000));
        EXPECT_EQ(c.start + kFrameMs, stream()->steps().front().time);
        // Once sought, the player goes on from where it is.
        ASSERT_TRUE(player()->stop());
        ASSERT_TRUE(player()->playX1());
        EXPECT_EQ(1, stream()->seeks());
    }
}

TEST_F(ArchivePlayer, AStoppedPlayerIsNoErrorAndACommandTheStreamCannotCarryOutSaysWhy)
{
    make({frames(kT0, kT0 + 10000)});
    seekReady(kT0 + 2000);
    const struct
    {
        qint64 notice;
        const char* command;
        int reason;
    } cases[] = {
        {IfMediaStream::kCannotDeliver, "playX1", QKovArchivePlayer::CannotDeliver},
        {IfMediaStream::kCannotDeliver, "stepForw", QKovArchivePlayer::CannotDeliver},
        {IfMediaStream::kCannotDeliver, "playBack", QKovArchivePlayer::CannotPlayBackwards},
        {IfMediaStream::kNothingNow, "playX2", QKovArchivePlayer::NothingNow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Nothing is asked of a stopped player's stream: whatever the stream
        // says, the player stays stopped. (The seek after the notice runs
        // once the notice has, and changes no state.)
        stream()->announce(c.notice);
        ASSERT_TRUE(player()->seek(kT0 + 2000));
        EXPECT_EQ(Stopped, player()->state());
        EXPECT_EQ(QKovArchivePlayer::NoError, player()->errorReason());
        // A command the stream cannot carry out goes to Error at once (no
        // notice follows: the stream's next time does not change), with why.
        stream()->announce(c.notice);
        ASSERT_TRUE(QMetaObject::invokeMethod(player(), c.command));
        EXPECT_EQ(Error, player()->state());
        EXPECT_EQ(c.reason, player()->errorReason());
        ASSERT_TRUE(player()->stop());
        seekReady(kT0 + 2000);
    }

    // While playing, the stream's notice puts the player in Error, with why;
    // playing again leaves it, and the reason goes with it.
    ASSERT_TRUE(player()->playX1());
    stream()->announce(IfMediaStream::kCannotDeliver);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player()->state() == Error; }, 10000));
    EXPECT_EQ(QKovArchivePlayer::CannotDeliver, player()->errorReason());
    seekReady(kT0 + 3000);
    ASSERT_TRUE(player()->playX1());
    EXPECT_EQ(PlayX1, player()->state());
    EXPECT_EQ(QKovArchivePlayer::NoError, player()->errorReason());
}

TEST_F(ArchivePlayer, TheMapRangeIsShorterThanNinetyDays)
{
    make({frames(kT0, kT0 + 1000)});
    QSignalSpy changes(player(), &QKovArchivePlayer::mapRangeChanged);
    const qint64 limit = QKovArchivePlayer::kMapRangeLimitMs;
    const struct
    {
        qint64 time1;
        qint64 time2;
        bool accepted;
    } cases[] = {
        {kT0, kT0, false},
        {kT0 + 1, kT0, false},
        {kT0, kT0 + limit, false},
        {kT0, kT0 + limit - 1, true},
        {kT0 - 10000, kT0 + 50000, true},
    };
    for (const auto& c : cases) {
        const qint64 begin = player()->mapRangeBegin();
        const qint64 end = player()->mapRangeEnd();
        changes.clear();
        player()->setMapRange(c.time1, c.time2);
        if (c.accepted) {
            ASSERT_EQ(1, changes.count()) << c.time2 - c.time1;
            EXPECT_EQ(c.time1, changes[0][0].toLongLong());
            EXPECT_EQ(c.time2, changes[0][1].toLongLong());
            EXPECT_EQ(c.time1, player()->mapRangeBegin());
            EXPECT_EQ(c.time2, player()->mapRangeEnd());
        } else {
            EXPECT_EQ(0, changes.count()) << c.time2 - c.time1;
            EXPECT_EQ(begin, player()->mapRangeBegin());
            EXPECT_EQ(end, player()->mapRangeEnd());
        }
    }
}

TEST_F(ArchivePlayer, CommandsAfterTheArchiveThreadStoppedReturnAtOnce)
{
    make({frames(kT0, kT0 + 1000)});
    m_archive->stop();
    EXPECT_FALSE(player()->playX1());
    EXPECT_FALSE(player()->seek(kT0));
    EXPECT_EQ(Stopped, player()->state());
}
