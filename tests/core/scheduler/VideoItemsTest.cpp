/*
 * Table-driven tests of the scheduler's video and device items. Each case adds an item through the
 * fixture, configures it with a Set message, then drives the fake device's motion mask, video
 * signal or attachment, checking after every step whether the task is active. Motion items count
 * their activation time from a qualifying report; no-motion, no-signal and no-device items count
 * from the moment the thing goes missing. Each case ends by removing its item and expecting the
 * task inactive, so the next case starts from an inactive task. Further tests cover a failed Set,
 * descriptions built from the mode and channel name, and settings kept across a reconnection.
 */
#include "ItemFixture.h"

#include <vector>

using namespace schedtest;

namespace {

// One step of a table case: report something or let time pass, then the
// task's expected state.
struct VideoStep
{
    // Motion reports `value` as the channel's motion mask, Advance lets `value` pass, and SetMask
    // sends a new Set with `value` as the mask. Present and Absent only serve the signal and
    // connection test, and each test fails on an op it does not handle.
    enum Op { Motion, Advance, SetMask, Present, Absent } op;
    // A mask for Motion and SetMask, a time for Advance, unused for Present and Absent.
    qint64 value;
    // What active() must answer right after the step.
    bool active;
};

class VideoItemsTest : public ItemFixture
{
protected:
    // Sends SetVideoMotionEvent for motion and no-motion items, both events and conditions, with
    // an empty video name standing for channel 1. The mask goes out as int, and the settings test
    // reads it back through quint32 to compare the same 32 bits.
    int setMotion(const QString& id, int seconds, quint32 mask, const QString& video = QString())
    {
        return send<IfSetVideoMotionEvent>(
            "SetVideoMotionEvent",
            {Task, id, video.isEmpty() ? device.videoName(1) : video, seconds, int(mask)});
    }
    // The same for the no-signal item, which takes no window mask.
    int setNoSignal(const QString& id, int seconds, const QString& video = QString())
    {
        return send<IfSetVideoNoSignalEvent>("SetVideoNoSignalEvent",
                                             {Task, id, video.isEmpty() ? device.videoName(1) : video, seconds});
    }
};

TEST_F(VideoItemsTest, MotionInTheChosenWindowsOrItsAbsenceMakesTheTaskActive)
{
    // Every case sets its item up with an activation time of 3, so a countdown completes once the
    // Advance values since its start add up to 3000.
    const struct
    {
        const char* name;
        const char* type;
        // One bit per window. Motion counts only where it shares a bit with this mask, so with 0x5
        // a report of 0x2 is outside and 0x4 or 0x6 inside.
        quint32 mask;
        // Motion already on the channel before the Set. A motion item does not count it until a
        // new report arrives; for a no-motion item it keeps the countdown from starting.
        quint32 motionAtSet;
        std::vector<VideoStep> steps;
    } cases[] = {
        {"motion outside the chosen windows", "VideoMotionEvent", 0x5, 0,
         {{VideoStep::Motion, 0x2, false}, {VideoStep::Advance, 10000, false}}},
        {"motion in a chosen window for the activation time", "VideoMotionEvent", 0x5, 0,
         {{VideoStep::Motion, 0x4, false},
          {VideoStep::Advance, 2999, false},
          {VideoStep::Advance, 1, true},
          {VideoStep::Motion, 0x6, true},
          {VideoStep::Motion, 0x2, false}}},
        {"motion that stops early", "VideoMotionEvent", 0x5, 0,
         {{VideoStep::Motion, 0x4, false}, {VideoStep::Advance, 2000, false}, {VideoStep::Motion, 0, false},
          {VideoStep::Advance, 5000, false}}},
        {"a second report does not restart the countdown", "VideoMotionEvent", 0x5, 0,
         {{VideoStep::Motion, 0x4, false}, {VideoStep::Advance, 2000, false}, {VideoStep::Motion, 0x5, false},
          {VideoStep::Advance, 1000, true}}},
        {"motion that is there already counts from its first report", "VideoMotionEvent", 0x1, 0x1,
         {{VideoStep::Advance, 10000, false}, {VideoStep::Motion, 0x3, false}, {VideoStep::Advance, 3000, true}}},
        {"motion over no windows never holds", "VideoMotionEvent", 0, 0,
         {{VideoStep::Motion, 0xff, false}, {VideoStep::Advance, 10000, false}}},
        {"no motion at configuration counts at once", "VideoNoMotionEvent", 0x5, 0,
         {{VideoStep::Advance, 2999, false},
          {VideoStep::Advance, 1, true},
          {VideoStep::Motion, 0x1, false},
          {VideoStep::Motion, 0x2, false},
          {VideoStep::Advance, 2999, false},
          {VideoStep::Advance, 1, true}}},
        {"motion at configuration: no countdown", "VideoNoMotionEvent", 0x1, 0x1,
         {{VideoStep::Advance, 10000, false}, {VideoStep::Motion, 0x2, false}, {VideoStep::Advance, 3000, true}}},
        {"no motion over no windows holds for good", "VideoNoMotionEvent", 0, 0,
         {{VideoStep::Advance, 3000, true}, {VideoStep::Motion, int(0xffffffffu), true}, {VideoStep::Advance, 10000, true}}},
        {"a new mask away from the motion counts at once", "VideoNoMotionEvent", 0x1, 0x1,
         {{VideoStep::Advance, 5000, false},
          {VideoStep::SetMask, 0x2, false},
          {VideoStep::Advance, 2999, false},
          {VideoStep::Advance, 1, true}}},
        {"a Set on an active item ends the task", "VideoMotionEvent", 0x1, 0,
         {{VideoStep::Motion, 0x1, false},
          {VideoStep::Advance, 3000, true},
          {VideoStep::SetMask, 0x1, false},
          {VideoStep::Advance, 10000, false}}},
    };
    // Incremented before first use, so cases take channels 2 onward and channel 1, the helpers'
    // default, stays free.
    int channel = 1;
    // In "a second report does not restart the countdown", 0x4 starts the countdown and 0x5 at
    // 2000 still overlaps the mask, so the task turns active 1000 later, 3000 in all. In "no
    // motion at configuration counts at once", 0x1 overlaps and ends the task, while 0x2 does not
    // and starts a fresh 3000.
    for (const auto& c : cases) {
        // An ASSERT or FAIL inside the loop returns from the whole test, so after a fatal failure
        // the remaining cases do not run.
        SCOPED_TRACE(c.name);
        // Every case watches a channel of its own.
        ++channel;
        const QString id = addEvent(c.type);
        ASSERT_FALSE(id.isEmpty());
        // Written before the Set so that cases with motionAtSet have motion present at
        // configuration.
        device.setMotion(channel, c.motionAtSet);
        ASSERT_EQ(setMotion(id, 3, c.mask, device.videoName(channel)), Succeeded);
        // Even a no-motion item with no motion starts inactive; it needs the full activation time.
        ASSERT_FALSE(active());
        int index = 0;
        for (const VideoStep& step : c.steps) {
            SCOPED_TRACE(index++);
            switch (step.op) {
            case VideoStep::Motion: device.setMotion(channel, quint32(step.value)); h.advance(0); break;
            case VideoStep::Advance: h.advance(step.value); break;
            case VideoStep::SetMask:
                // A Set on the same id again. In the last case it ends an active task, and the
                // standing 0x1 motion then stays uncounted for the 10000 that follow.
                ASSERT_EQ(setMotion(id, 3, quint32(step.value), device.videoName(channel)), Succeeded);
                break;
            default: FAIL();
            }
            // A non-fatal check, so a wrong step is reported and the following steps still run.
            EXPECT_EQ(active(), step.active);
        }
        // Leaves no item behind; the task must read inactive before the next case starts.
        removeEvent(id);
        ASSERT_FALSE(active());
    }
}

// The no-signal item and the no-connection item count the time something
// has been missing: a video signal, the device's connection.
TEST_F(VideoItemsTest, SignalOrConnectionMissingForTheActivationTimeMakesTheTaskActive)
{
    // Both kinds share one case table: a missing video signal for Signal, a detached device for
    // Connection.
    enum Kind { Signal, Connection };
    const struct
    {
        const char* name;
        int seconds;
        bool presentAtSet;
        std::vector<VideoStep> steps;
    } cases[] = {
        {"missing from the start, without any report", 4, false,
         {{VideoStep::Advance, 3999, false}, {VideoStep::Advance, 1, true}, {VideoStep::Present, 0, false}}},
        {"lost, regained after half the time and lost again counts from the second loss", 4, true,
         {{VideoStep::Absent, 0, false},
          {VideoStep::Advance, 2000, false},
          {VideoStep::Present, 0, false},
          {VideoStep::Advance, 1000, false},
          {VideoStep::Absent, 0, false},
          {VideoStep::Advance, 3999, false},
          {VideoStep::Advance, 1, true},
          {VideoStep::Present, 0, false},
          {VideoStep::Advance, 10000, false}}},
        {"staying present never holds", 4, true, {{VideoStep::Advance, 10000, false}}},
        {"no activation time holds as soon as the scheduler runs", 0, false, {{VideoStep::Advance, 0, true}}},
    };
    // Incremented before use, so the eight runs (two kinds by four cases) get device names ending
    // in 2 through 9.
    int index = 1;
    for (const Kind kind : {Signal, Connection}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(kind == Signal ? "no signal" : "no connection");
            ++index;
            // A device and channel of its own for every case.
            FakeDevice watched(h.objectManager(), QStringLiteral("ovra.dev%1").arg(index));
            // Signal changes channel 1 of the watched device; Connection changes its attachment.
            const auto report = [&](bool present) {
                if (kind == Signal)
                    watched.setSignal(1, present);
                else
                    watched.setAttached(present);
                h.advance(0);
            };
            // Otherwise nothing has been reported and the item counts the thing as missing from
            // the Set. In the first case it turns active after 3999 plus 1.
            if (c.presentAtSet)
                report(true);
            QString id;
            if (kind == Signal) {
                id = addEvent("VideoNoSignalEvent");
                ASSERT_EQ(setNoSignal(id, c.seconds, watched.videoName(1)), Succeeded);
            } else {
                id = addEvent("NoDeviceEvent");
                // Names the device itself rather than a video channel.
                ASSERT_EQ(send<IfSetNoDeviceEvent>("SetNoDeviceEvent",
                                                   {Task, id, QStringLiteral("ovra.dev%1").arg(index), c.seconds}),
                          Succeeded);
            }
            // With 0 seconds the task may already be active, so the fourth case only checks it
            // after an Advance of 0.
            if (c.seconds > 0) {
                ASSERT_FALSE(active());
            }
            int step = 0;
            // In the second case the loss at 0 is undone by Present at 2000. The loss at 3000
            // restarts the countdown, so the task turns active at 7000, 4000 after the second
            // loss, and Present ends it again.
            for (const VideoStep& s : c.steps) {
                SCOPED_TRACE(step++);
                switch (s.op) {
                case VideoStep::Present: report(true); break;
                case VideoStep::Absent: report(false); break;
                case VideoStep::Advance: h.advance(s.value); break;
                // Motion and SetMask have no meaning here and fail the test.
                default: FAIL();
                }
                EXPECT_EQ(active(), s.active);
            }
            removeEvent(id);
            ASSERT_FALSE(active());
        }
    }
}

// A failed Set keeps an active no-signal item active; a good one starts
// watching afresh and ends the task until the signal has been missing for
// the new time.
TEST_F(VideoItemsTest, NoSignalItemThroughFailedAndGoodSets)
{
    const QString id = addEvent("VideoNoSignalEvent");
    // Channel 1 by default with an activation time of 2. Nothing is reported, so the signal counts
    // as missing from the Set.
    ASSERT_EQ(setNoSignal(id, 2), Succeeded);
    h.advance(2000);
    ASSERT_TRUE(active());
    // A video name the device does not have makes the Set fail.
    EXPECT_EQ(setNoSignal(id, 5, "bad name"), Failed);
    // The failed Set leaves the task active. Yet the description reads as unconfigured, while the
    // Get still answers the earlier channel and a time of 2.
    EXPECT_TRUE(active());
    EXPECT_EQ(eventText(id), "(item not configured)");
    const auto answer = get<IfGetVideoNoSignalEvent>("GetVideoNoSignalEvent", {Task, id});
    EXPECT_EQ(answer.video, device.videoName(1));
    EXPECT_EQ(answer.activationTime, 2);

    // A good Set ends the task and restarts the countdown with 5, so the task turns active only
    // after 4999 plus 1.
    ASSERT_EQ(setNoSignal(id, 5), Succeeded);
    EXPECT_FALSE(active());
    h.advance(4999);
    EXPECT_FALSE(active());
    h.advance(1);
    EXPECT_TRUE(active());
}

TEST_F(VideoItemsTest, DescriptionsFollowTheModeAndTheChannelName)
{
    // Named before any Set, so the first descriptions already use Door.
    device.setVideoName(1, "Door");
    const QString motion = addEvent("VideoMotionEvent");
    const QString noSignal = addEvent("VideoNoSignalEvent");
    // Conditions are configured through the same SetVideoMotionEvent helper as events.
    const QString motionCondition = addCondition("VideoMotionCondition");
    const QString noMotionCondition = addCondition("VideoNoMotionCondition");
    EXPECT_EQ(eventText(motion), "(item not configured)");
    EXPECT_EQ(eventText(noSignal), "(item not configured)");

    ASSERT_EQ(setMotion(motion, 10, 0x1), Succeeded);
    ASSERT_EQ(setNoSignal(noSignal, 4), Succeeded);
    ASSERT_EQ(setMotion(motionCondition, 10, 0x1), Succeeded);
    ASSERT_EQ(setMotion(noMotionCondition, 7, 0x1), Succeeded);
    // Motion reads "more than N sec"; no-motion and no-signal read "at least N sec".
    EXPECT_EQ(eventText(motion), "Motion lasting more than 10 sec detected on Door.");
    EXPECT_EQ(eventText(noSignal), "No signal for at least 4 sec on Door.");
    EXPECT_EQ(conditionText(motionCondition), "Motion lasting more than 10 sec detected on Door.");
    EXPECT_EQ(conditionText(noMotionCondition), "No motion for at least 7 sec detected on Door.");
    // Renaming the channel after the Set changes the description with no new Set.
    device.setVideoName(1, "Gate");
    EXPECT_EQ(eventText(motion), "Motion lasting more than 10 sec detected on Gate.");
}

// What a Set stores comes back from a Get and from the settings after a
// reconnection, and the reloaded item watches as before.
TEST_F(VideoItemsTest, MotionSettingsSurviveAReconnection)
{
    const QString id = addEvent("VideoNoMotionEvent");
    // Uses the lowest and the highest of the 32 mask bits, so both ends must survive storage.
    ASSERT_EQ(setMotion(id, 6, 0x80000001u), Succeeded);
    // This failed Set must leave 6 and 0x80000001 in place, as checked after the reconnection.
    EXPECT_EQ(setMotion(id, 9, 0x2, "bad name"), Failed);
    h.disconnect();
    h.connect();
    const auto answer = get<IfGetVideoMotionEvent>("GetVideoMotionEvent", {Task, id});
    EXPECT_EQ(answer.video, device.videoName(1));
    EXPECT_EQ(answer.activationTime, 6);
    EXPECT_EQ(quint32(answer.windowMask), 0x80000001u);
    QDomDocument list;
    // channels comes back as XML text whose root element is item.
    ASSERT_TRUE(list.setContent(answer.channels));
    EXPECT_EQ(list.documentElement().tagName(), "item");

    // Loaded with no motion on the channel: it counts from the load.
    h.advance(5999);
    EXPECT_FALSE(active());
    h.advance(1);
    EXPECT_TRUE(active());
    // 0x80000000 shares the mask's top bit, so it is motion in a chosen window and ends the
    // no-motion task.
    device.setMotion(1, 0x80000000u);
    h.advance(0);
    EXPECT_FALSE(active());
}

} // namespace
