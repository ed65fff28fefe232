#include "FakeMediaStream.h"
#include "ManualTaskScheduler.h"
#include "QCoreArchiveMediaStream.h"
#include "QCoreTaskScheduler.h"
#include "StubApp.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Delivery = FakeMediaStream::Delivery;

// Records what it hears and, from inside the call, what the stream reads
// then: the composite must be complete when it tells its observer.
class RecordingObserver final : public IfMediaStreamObserver
{
public:
    bool onStreamChanged(IfMediaStream* stream, qint64 nextTime) override
    {
        heard.push_back(nextTime);
        currentAtCall.push_back(stream->currentTime());
        if (stream->nextTime() != nextTime)
            ++inconsistent;
        return true;
    }

    std::vector<qint64> heard;
    std::vector<qint64> currentAtCall;
    int inconsistent = 0;
};

class MediaStreamTest : public ::testing::Test
{
protected:
    // Member notifications wait in the manual scheduler until deliver().
    void deliver() { scheduler.runAll(); }

    std::vector<qint64> stepAll()
    {
        std::vector<qint64> times;
        while (stream.step())
            times.push_back(stream.currentTime());
        return times;
    }

    ManualTaskScheduler scheduler;
    StubApp app{&scheduler};
    QCoreArchiveMediaStream stream{&app};
    RecordingObserver observer;
    std::vector<Delivery> journal;
};

} // namespace

TEST_F(MediaStreamTest, WithoutMembersItCannotDeliver)
{
    EXPECT_EQ(-1, stream.nextTime());
    EXPECT_FALSE(stream.step());
    EXPECT_EQ(0, stream.beginTime());
    EXPECT_EQ(0, stream.endTime());
    ASSERT_TRUE(stream.setObserver(&observer));

    EXPECT_TRUE(stream.seek(1000));
    EXPECT_EQ(-2, stream.nextTime());
    EXPECT_EQ(1000, stream.currentTime());
    EXPECT_EQ(std::vector<qint64>({-2}), observer.heard);
    EXPECT_FALSE(stream.step());
}

// Which member comes next, and the composite's next time, for the members'
// next times in either direction.
TEST_F(MediaStreamTest, NextTimeTable)
{
    struct Case
    {
        std::vector<qint64> memberNext;
        int mode;
        qint64 expected;
        int stepper; // id of the member that step() advances; 0 when none
    };
    const Case cases[] = {
        {{5000, 3000}, 0, 3000, 2},
        {{5000, 3000}, 1, 5000, 1},
        {{-2, 3000}, 0, 3000, 2},
        {{-2, 3000}, 1, 3000, 2},
        {{0, 3000}, 0, 0, 0},    // a seek under way holds the composite
        {{3000, 0}, 1, 0, 0},
        {{-1, 3000}, 0, -1, 0},  // a member with nothing now holds it too
        {{3000, -1}, 1, -1, 0},
        {{-2, -1}, 0, -1, 0},
        {{-2, -2}, 0, -2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " members " << c.memberNext[0] << ", "
                                        << c.memberNext[1]);
        ManualTaskScheduler scheduler;
        StubApp app(&scheduler);
        QCoreArchiveMediaStream composite(&app);
        composite.setMode(c.mode);
        std::vector<Delivery> journal;
        std::vector<std::unique_ptr<FakeMediaStream>> members;
        for (size_t i = 0; i < c.memberNext.size(); ++i) {
            members.push_back(std::make_unique<FakeMediaStream>(int(i) + 1, std::vector<qint64>{}, &journal));
            members.back()->setMode(c.mode);
            members.back()->setNextTime(c.memberNext[i]);
            ASSERT_TRUE(composite.addStream(members.back().get()));
        }
        EXPECT_EQ(c.expected, composite.nextTime());
        EXPECT_EQ(0, scheduler.size()) << "adding members notifies nobody";
        EXPECT_EQ(c.stepper != 0, composite.step());
        if (c.stepper != 0) {
            ASSERT_EQ(1u, journal.size());
            EXPECT_EQ(c.stepper, journal[0].first);
            EXPECT_EQ(c.expected, journal[0].second);
        } else {
            EXPECT_TRUE(journal.empty());
        }
    }
}

// A single member's change of next time, seen through a posted update: what
// the composite's next time becomes and what its observer hears.
TEST_F(MediaStreamTest, MemberChangeTable)
{
    struct Case
    {
        qint64 from;
        qint64 to;
        std::vector<qint64> heard;
    };
    const Case cases[] = {
        {3000, 4000, {}},   // one frame time to the next is no news
        {3000, -2, {-2}},
        {3000, -1, {-2}},   // the only member left the order
        {3000, 0, {0}},
        {0, 3000, {3000}},
        {-2, 3000, {3000}},
        {-2, -2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        ManualTaskScheduler scheduler;
        StubApp app(&scheduler);
        QCoreArchiveMediaStream composite(&app);
        RecordingObserver heard;
        ASSERT_TRUE(composite.setObserver(&heard));
        FakeMediaStream member(1, {});
        member.setNextTime(c.from);
        ASSERT_TRUE(composite.addStream(&member));
        heard.heard.clear();

        member.setNextTime(c.to);
        // The member's notification only queued the update.
        EXPECT_EQ(c.from, composite.nextTime());
        EXPECT_EQ(1, scheduler.size());
        scheduler.runAll();
        EXPECT_EQ(c.to == -1 ? -2 : c.to, composite.nextTime());
        EXPECT_EQ(c.heard, heard.heard);
        EXPECT_EQ(0, heard.inconsistent);
    }
}

TEST_F(MediaStreamTest, SeekAndStepForwardAcrossTwoMembersWithGaps)
{
    FakeMediaStream a(1, {1000, 3000, 5000}, &journal);
    FakeMediaStream b(2, {2000, 2500, 6000}, &journal);
    ASSERT_TRUE(stream.addStream(&a));
    ASSERT_TRUE(stream.addStream(&b));
    EXPECT_EQ(-2, stream.nextTime());
    ASSERT_TRUE(stream.setObserver(&observer));

    // Both members seek and report 0 from inside the call; the composite
    // waits for them.
    EXPECT_TRUE(stream.seek(500));
    EXPECT_EQ(0, stream.nextTime());
    EXPECT_EQ(500, stream.currentTime());
    EXPECT_EQ(std::vector<qint64>({0}), observer.heard);
    EXPECT_FALSE(stream.step());
    deliver();

    // One member's frames are in; the other still seeks: still 0.
    a.arrive();
    deliver();
    EXPECT_EQ(0, stream.nextTime());
    EXPECT_FALSE(stream.step());
    EXPECT_EQ(std::vector<qint64>({0}), observer.heard);

    // Both are in: the seek completes at the earliest frame.
    b.arrive();
    deliver();
    EXPECT_EQ(1000, stream.nextTime());
    EXPECT_EQ(std::vector<qint64>({0, 1000}), observer.heard);
    EXPECT_EQ(500, stream.currentTime()) << "the latest time any member reached";

    EXPECT_EQ(std::vector<qint64>({1000, 2000, 2500, 3000, 5000, 6000}), stepAll());
    EXPECT_EQ(std::vector<Delivery>({{1, 1000}, {2, 2000}, {2, 2500}, {1, 3000}, {1, 5000}, {2, 6000}}), journal);
    // Frame to frame was silent; running dry was not.
    EXPECT_EQ(std::vector<qint64>({0, 1000, -2}), observer.heard);
    EXPECT_EQ(-2, stream.nextTime());
    deliver();
    EXPECT_EQ(std::vector<qint64>({0, 1000, -2}), observer.heard);
    EXPECT_EQ(0, observer.inconsistent);
}

TEST_F(MediaStreamTest, SeekAndStepBackward)
{
    FakeMediaStream a(1, {1000, 3000, 5000}, &journal);
    FakeMediaStream b(2, {2000, 2500, 6000}, &journal);
    ASSERT_TRUE(stream.addStream(&a));
    ASSERT_TRUE(stream.addStream(&b));
    stream.setMode(1);
    EXPECT_EQ(1, stream.mode());
    EXPECT_EQ(1, a.mode());
    EXPECT_EQ(1, b.mode());
    ASSERT_TRUE(stream.setObserver(&observer));

    EXPECT_TRUE(stream.seek(7000));
    a.arrive();
    deliver();
    EXPECT_EQ(0, stream.nextTime()) << "backward too, a member still seeking holds the composite";
    b.arrive();
    deliver();
    EXPECT_EQ(6000, stream.nextTime());

    EXPECT_EQ(std::vector<qint64>({6000, 5000, 3000, 2500, 2000, 1000}), stepAll());
    EXPECT_EQ(std::vector<qint64>({0, 6000, -2}), observer.heard);
}

TEST_F(MediaStreamTest, SeekDuringPlaybackWaitsAgainAndReportsRefusal)
{
    FakeMediaStream a(1, {1000, 3000, 5000}, &journal);
    FakeMediaStream b(2, {2000, 2500, 6000}, &journal);
    ASSERT_TRUE(stream.addStream(&a));
    ASSERT_TRUE(stream.addStream(&b));
    ASSERT_TRUE(stream.setObserver(&observer));
    stream.seek(0);
    a.arrive();
    b.arrive();
    deliver();
    ASSERT_TRUE(stream.step());
    ASSERT_TRUE(stream.step());
    EXPECT_EQ(2000, stream.currentTime());
    observer.heard.clear();

    // b refuses: the result says so, but a still seeks and the composite
    // waits for it with the new time.
    b.setRefuseSeek(true);
    EXPECT_FALSE(stream.seek(4000));
    EXPECT_EQ(2, a.seekCount());
    EXPECT_EQ(2, b.seekCount());
    EXPECT_EQ(4000, stream.currentTime());
    EXPECT_EQ(0, stream.nextTime());
    EXPECT_EQ(std::vector<qint64>({0}), observer.heard);

    a.arrive();
    deliver();
    // a lands on 5000 and b still offers 2500 from before: the composite
    // goes on from the earlier one, at the latest member position.
    EXPECT_EQ(2500, stream.nextTime());
    EXPECT_EQ(4000, stream.currentTime());
    EXPECT_EQ(std::vector<qint64>({0, 2500}), observer.heard);
}

// A member that had nothing when the order was rebuilt holds the composite
// at -1 only until its own next update takes it out.
TEST_F(MediaStreamTest, MemberAtMinusOneLeavesTheOrderWithItsNextUpdate)
{
    FakeMediaStream a(1, {4000}, &journal);
    FakeMediaStream b(2, {3000}, &journal);
    a.setNextTime(-1);
    b.setNextTime(3000);
    ASSERT_TRUE(stream.addStream(&a));
    ASSERT_TRUE(stream.addStream(&b));
    ASSERT_TRUE(stream.setObserver(&observer));
    EXPECT_EQ(-1, stream.nextTime());
    EXPECT_FALSE(stream.step());

    a.setNextTime(4000);
    deliver();
    EXPECT_EQ(3000, stream.nextTime());
    EXPECT_EQ(std::vector<qint64>({3000}), observer.heard);

    // a drops out again; nothing stale of it is left behind.
    a.setNextTime(-2);
    deliver();
    EXPECT_EQ(3000, stream.nextTime());
    EXPECT_TRUE(stream.step());
    EXPECT_EQ(std::vector<Delivery>({{2, 3000}}), journal);
    EXPECT_EQ(-2, stream.nextTime());
}

TEST_F(MediaStreamTest, BeginAndEndComeFromMembersThatCanDeliver)
{
    FakeMediaStream a(1, {1000, 5000});
    FakeMediaStream b(2, {2000, 6000});
    FakeMediaStream empty(3, {});
    FakeMediaStream closed(4, {500, 9000});
    a.setNextTime(1000);
    b.setNextTime(2000);
    empty.setNextTime(3000);
    closed.setNextTime(-2);
    for (FakeMediaStream* member : {&a, &b, &empty, &closed})
        ASSERT_TRUE(stream.addStream(member));
    EXPECT_EQ(1000, stream.beginTime());
    EXPECT_EQ(6000, stream.endTime());

    ASSERT_TRUE(stream.removeStream(&a));
    ASSERT_TRUE(stream.removeStream(&b));
    EXPECT_EQ(0, stream.beginTime());
    EXPECT_EQ(0, stream.endTime());
}

TEST_F(MediaStreamTest, ObserversAndMembersComeAndGo)
{
    RecordingObserver other;
    EXPECT_FALSE(stream.hasObserver());
    EXPECT_TRUE(stream.setObserver(&observer));
    EXPECT_FALSE(stream.setObserver(&other));
    EXPECT_FALSE(stream.removeObserver(&other));
    EXPECT_TRUE(stream.hasObserver());
    EXPECT_TRUE(stream.removeObserver(&observer));
    EXPECT_FALSE(stream.hasObserver());
    EXPECT_FALSE(stream.removeObserver(&observer));

    FakeMediaStream a(1, {1000});
    FakeMediaStream taken(2, {2000});
    ASSERT_TRUE(taken.setObserver(&other));
    EXPECT_FALSE(stream.addStream(nullptr));
    EXPECT_TRUE(stream.addStream(&a));
    EXPECT_EQ(static_cast<IfMediaStreamObserver*>(&stream), a.observer());
    EXPECT_FALSE(stream.addStream(&a));
    EXPECT_FALSE(stream.addStream(&taken)) << "a member that keeps another observer stays out";
    EXPECT_FALSE(stream.removeStream(&taken));
    EXPECT_EQ(&other, taken.observer());

    a.setNextTime(1000);
    EXPECT_TRUE(stream.removeStream(&a));
    EXPECT_EQ(nullptr, a.observer());
    EXPECT_FALSE(stream.removeStream(&a));
    // The update a queued before it left finds it gone and changes nothing.
    deliver();
    EXPECT_EQ(-2, stream.nextTime());
}

// The composite calls its observer under its own mutex, from the caller's
// thread or from the core task-scheduler thread. An observer that reads the
// stream from inside the call must neither deadlock nor see it half done,
// while a player thread seeks and steps at the same time.
TEST(MediaStreamThreads, ReentrantObserverWhilePlayerSeeksAndSteps)
{
    QCoreTaskScheduler scheduler;
    scheduler.start();
    StubApp app(&scheduler);
    auto stream = std::make_unique<QCoreArchiveMediaStream>(&app);

    struct Reentrant final : IfMediaStreamObserver
    {
        bool onStreamChanged(IfMediaStream* s, qint64 nextTime) override
        {
            if (s->nextTime() != nextTime || !s->hasObserver())
                ++inconsistent;
            s->beginTime();
            s->endTime();
            s->currentTime();
            if (QThread::currentThread() != player)
                ++fromSchedulerThread;
            ++calls;
            return true;
        }
        QThread* player = QThread::currentThread();
        std::atomic<int> inconsistent{0};
        std::atomic<int> fromSchedulerThread{0};
        std::atomic<int> calls{0};
    } observer;

    FakeMediaStream a(1, {1000, 3000, 5000});
    FakeMediaStream b(2, {2000, 2500, 6000});
    ASSERT_TRUE(stream->addStream(&a));
    ASSERT_TRUE(stream->addStream(&b));
    ASSERT_TRUE(stream->setObserver(&observer));

    for (int round = 0; round < 200; ++round) {
        stream->seek(round % 2 ? 0 : 2000);
        a.arrive();
        b.arrive();
        // The seek completes once both posted updates ran.
        QDeadlineTimer deadline(10000);
        while (stream->nextTime() <= 0 && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        ASSERT_GT(stream->nextTime(), 0) << "round " << round;
        int steps = 0;
        while (stream->step())
            ++steps;
        EXPECT_EQ(round % 2 ? 6 : 5, steps) << "round " << round;
    }
    scheduler.stop();
    EXPECT_EQ(0, observer.inconsistent.load());
    EXPECT_GT(observer.fromSchedulerThread.load(), 0);
    EXPECT_GE(observer.calls.load(), 400);
    stream.reset();
}
