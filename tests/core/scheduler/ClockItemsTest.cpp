/*
 * Table-driven tests of the two clock-driven scheduler events: a date range
 * ("SchedulerDatesEvent") and a weekly time table ("TimeTableEvent") of kSchedulerWeekSlots
 * quarter hours. ItemFixture's harness h supplies a settable wall clock, advance, disconnect and
 * connect, plus helpers to add items, send configuration commands and read whether the task is
 * active. The fixture pins the zone to Europe/Berlin, so local days and daylight saving changes
 * are fixed. Each table case sets the clock, adds a fresh event, configures it and replays its
 * ClockSteps through run, checking the task's state after every step. A change of state shows only
 * at a check, not at the instant a boundary passes.
 */
#include "IfSettings.h"
#include "IfSettingsManager.h"
#include "ItemFixture.h"
#include "QSchedulerTimeTableEvent.h"

#include <QBitArray>

#include <vector>

using namespace schedtest;

namespace {

// fromString with ISODate and no offset yields a local time; setTimeSpec keeps the same date and
// time fields but reads them as UTC, so "2026-03-02T10:00:00" gives 10:00 UTC, which is 11:00 in
// Berlin.
qint64 utc(const char* text)
{
    QDateTime time = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    time.setTimeSpec(Qt::UTC);
    return time.toMSecsSinceEpoch();
}

// One step of a table case: let time pass (or set the wall clock back to
// where the case began), then the task's expected state.
struct ClockStep
{
    // For ClockBack the value is ignored.
    enum Op { Advance, ClockBack } op;
    qint64 value;
    bool active;
};

class ClockItemsTest : public ItemFixture
{
protected:
    // begin and end are milliseconds since the epoch; callers compare the command's result with
    // Succeeded.
    int setDates(const QString& id, qint64 begin, qint64 end)
    {
        return send<IfSetTaskDates>("SetTaskDates", {Task, id, begin, end});
    }
    // The request starts with an all-false week; each entry of ticked is used directly as an
    // index, so it must lie in 0..kSchedulerWeekSlots-1.
    int setWeek(const QString& id, const QString& title, const QList<int>& ticked)
    {
        QSetTimeTableReq request{Task, id, title, {}};
        for (int slot : ticked)
            request.week[size_t(slot)] = true;
        return send<IfSetTimeTable>("SetTimeTable", request);
    }
    // start must be the wall clock time the case began at, because ClockBack returns to it;
    // SCOPED_TRACE numbers each step so a failure names the step.
    void run(const std::vector<ClockStep>& steps, qint64 start)
    {
        int index = 0;
        for (const ClockStep& step : steps) {
            SCOPED_TRACE(index++);
            if (step.op == ClockStep::ClockBack)
                h.setWallClock(QDateTime::fromMSecsSinceEpoch(start, Qt::UTC));
            else
                h.advance(step.value);
            EXPECT_EQ(active(), step.active);
        }
    }

    // Held by the fixture, so every test here reads local times in Berlin.
    TimeZoneScope zone{"Europe/Berlin"};
};

TEST_F(ClockItemsTest, DateRangeHoldsFromItsBeginToItsEnd)
{
    const qint64 t0 = utc("2026-03-02T10:00:00");
    constexpr qint64 unset = -1;
    // The end case traced: begin is t0-1000 and end is t0+31000. The check at t0+1000 holds, and
    // nothing is checked until t0+31000, so t0+30999 still holds. The check at t0+31000 meets the
    // end and ends the task. The range-ahead case: the checks at t0+1000 and t0+31000 come before
    // its begin at t0+60000, so it first holds at the check at t0+61000 and ends at the one at
    // t0+121000.
    const struct
    {
        const char* name;
        qint64 begin; // from t0; unset: 0
        qint64 end;
        std::vector<ClockStep> steps;
    } cases[] = {
        {"an empty range never holds", 1000, 1000, {{ClockStep::Advance, 100000, false}}},
        {"a range ending before it begins never holds", 1000, -60000, {{ClockStep::Advance, 100000, false}}},
        {"no begin holds from the first check", unset, 3600000,
         {{ClockStep::Advance, 999, false}, {ClockStep::Advance, 1, true}, {ClockStep::Advance, 60000, true}}},
        {"a check exactly at the begin holds", 1000, 3600000, {{ClockStep::Advance, 999, false}, {ClockStep::Advance, 1, true}}},
        {"a check exactly at the end does not", -1000, 31000,
         {{ClockStep::Advance, 1000, true}, {ClockStep::Advance, 29999, true}, {ClockStep::Advance, 1, false}}},
        {"a clock set back after the end does not bring it back", -1000, 31000,
         {{ClockStep::Advance, 31000, false}, {ClockStep::ClockBack, 0, false}, {ClockStep::Advance, 100000, false}}},
        {"a range ahead is noticed at the next check", 60000, 120000,
         {{ClockStep::Advance, 60999, false},
          {ClockStep::Advance, 1, true},
          {ClockStep::Advance, 59999, true},
          {ClockStep::Advance, 1, false}}},
    };
    // Each case gets a fresh event at t0 and removes it afterwards, so no case inherits another's
    // state.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h.setWallClock(QDateTime::fromMSecsSinceEpoch(t0, Qt::UTC));
        const QString id = addEvent("SchedulerDatesEvent");
        // A begin of 0 is how the date event is told it has no begin.
        const qint64 begin = c.begin == unset ? 0 : t0 + c.begin;
        ASSERT_EQ(setDates(id, begin, t0 + c.end), Succeeded);
        run(c.steps, t0);
        removeEvent(id);
    }
}

TEST_F(ClockItemsTest, DateRangeDescriptionSettingsAndNewRanges)
{
    h.setWallClock(QDateTime::fromMSecsSinceEpoch(utc("2026-03-02T10:00:00"), Qt::UTC));
    const QString id = addEvent("SchedulerDatesEvent");
    // Before SetTaskDates the event has no dates to describe.
    EXPECT_EQ(eventText(id), "(item not configured)");
    // Local dates: 23:30 UTC is already the next day in Berlin.
    const qint64 begin = utc("2026-03-02T09:00:00");
    const qint64 end = utc("2026-03-04T23:30:00");
    ASSERT_EQ(setDates(id, begin, end), Succeeded);
    EXPECT_EQ(eventText(id), "Date is between 2026-03-02 and 2026-03-05");
    // A range without a begin is described as not configured, even though it has an end.
    ASSERT_EQ(setDates(id, 0, end), Succeeded);
    EXPECT_EQ(eventText(id), "(item not configured)");
    // An empty range is still described, with the same day twice.
    ASSERT_EQ(setDates(id, end, end), Succeeded);
    EXPECT_EQ(eventText(id), "Date is between 2026-03-05 and 2026-03-05");

    ASSERT_EQ(setDates(id, begin, end), Succeeded);
    // Advance to the first check: begin lies an hour back and end two days ahead, so the task
    // holds.
    h.advance(1000);
    ASSERT_TRUE(active());
    // Reconnecting reloads the task; the stored dates come back unchanged, and the task stays
    // active at the next check.
    h.disconnect();
    h.connect();
    const auto answer = get<IfGetTaskDates>("GetTaskDates", {Task, id});
    EXPECT_EQ(answer.begin, begin);
    EXPECT_EQ(answer.end, end);
    h.advance(1000);
    EXPECT_TRUE(active());

    // A new range ahead ends the task at the first check; one that can
    // never hold ends it at once.
    ASSERT_EQ(setDates(id, end - 1000, end), Succeeded);
    EXPECT_TRUE(active());
    h.advance(1000);
    EXPECT_FALSE(active());
    ASSERT_EQ(setDates(id, begin, end), Succeeded);
    h.advance(1000);
    ASSERT_TRUE(active());
    ASSERT_EQ(setDates(id, end, begin), Succeeded);
    EXPECT_FALSE(active());
}

// Local quarter hours in Berlin across both changes of 2026: the spring
// change skips 02:00-02:59, the autumn change repeats it.
TEST_F(ClockItemsTest, SlotOfAnInstantFollowsLocalTimeAcrossDaylightSaving)
{
    // The expected slots count quarter hours of local time from Monday 00:00 as day*96 + hour*4 +
    // minute/15. Monday 11:14 gives 11*4+0 = 44, and Sunday 23:59 gives 6*96+23*4+3 = 671. Sunday
    // 01:59 gives 583 and 03:00 gives 588, so 584..587 never occur on the spring day. 02:30 maps
    // to 586 in both the CEST and the CET pass.
    const struct
    {
        const char* utc;
        int slot;
    } cases[] = {
        {"2026-03-01T23:00:00", 0},    // Monday 00:00 CET
        {"2026-03-01T22:59:59", 671},  // Sunday 23:59 CET
        {"2026-03-02T10:14:59", 44},   // Monday 11:14
        {"2026-03-02T10:15:00", 45},
        {"2026-03-29T00:59:59", 583},  // Sunday 01:59 CET
        {"2026-03-29T01:00:00", 588},  // Sunday 03:00 CEST
        {"2026-03-29T21:59:59", 671},  // Sunday 23:59 CEST
        {"2026-03-29T22:00:00", 0},    // Monday 00:00 CEST
        {"2026-10-25T00:30:00", 586},  // Sunday 02:30 CEST
        {"2026-10-25T01:30:00", 586},  // Sunday 02:30 CET, the second time
        {"2026-10-25T02:00:00", 588},  // Sunday 03:00 CET
        {"2026-10-25T23:00:00", 0},    // Monday 00:00 CET
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utc);
        EXPECT_EQ(QSchedulerTimeTableEvent::slotAt(utc(c.utc)), c.slot);
    }
}

TEST_F(ClockItemsTest, TimeTableHoldsDuringTheTickedQuarterHours)
{
    // The first case traced: start is Sunday 23:59 CET. The checks at 23:59:01 and 23:59:31 fall
    // in slot 671, and the one at 00:00:01 falls in slot 0. The last check in slot 0 is at
    // 00:14:31, so the task holds until the check at 00:15:01, which the final 1 ms reaches.
    const struct
    {
        const char* name;
        QList<int> ticked;
        const char* start; // UTC
        std::vector<ClockStep> steps;
    } cases[] = {
        // Checks at 1 s and then every 30 s: 23:59:01, 23:59:31, 00:00:01 ...
        {"only Monday's first quarter hour", {0}, "2026-03-01T22:59:00",
         {{ClockStep::Advance, 1000, false},
          {ClockStep::Advance, 30000, false},
          {ClockStep::Advance, 30000, true},
          {ClockStep::Advance, 899999, true},
          {ClockStep::Advance, 1, false},
          {ClockStep::Advance, 6 * 24 * 3600000LL, false}}},
        {"Sunday's last quarter hour, not Monday's first", {671}, "2026-03-01T22:44:30",
         {{ClockStep::Advance, 1000, false},
          {ClockStep::Advance, 30000, true},
          {ClockStep::Advance, 899999, true},
          {ClockStep::Advance, 1, false}}},
        {"the first hour after the spring change", {588}, "2026-03-29T00:59:00",
         {{ClockStep::Advance, 1000, false}, {ClockStep::Advance, 30000, false}, {ClockStep::Advance, 30000, true}}},
        {"the repeated hour of the autumn change holds twice", {586}, "2026-10-25T00:29:00",
         {{ClockStep::Advance, 1000, false},
          {ClockStep::Advance, 30000, false},
          {ClockStep::Advance, 30000, true},   // 02:30:01 CEST
          {ClockStep::Advance, 900000, false}, // 02:45:01 CEST
          {ClockStep::Advance, 2700000, true}, // 02:30:01 CET
          {ClockStep::Advance, 900000, false}}},
        {"an empty week never holds", {}, "2026-03-02T10:00:00", {{ClockStep::Advance, 7 * 24 * 3600000LL, false}}},
    };
    // In the Sunday case the check at 23:45:01 enters slot 671, and the one at Monday 00:00:01
    // ends the task, so the week does not run on into Monday. In the spring case 00:59 UTC is
    // 01:59 CET; after two checks in slot 583, the third, at 01:00:01 UTC, is 03:00:01 CEST, slot
    // 588.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 start = utc(c.start);
        h.setWallClock(QDateTime::fromMSecsSinceEpoch(start, Qt::UTC));
        const QString id = addEvent("TimeTableEvent");
        ASSERT_EQ(setWeek(id, "week", c.ticked), Succeeded);
        run(c.steps, start);
        removeEvent(id);
    }
}

// A new table keeps the item's state until its first check: a quarter
// hour still ticked neither ends nor begins the actions again, one no
// longer ticked ends them a second later.
TEST_F(ClockItemsTest, NewTableTakesOverAtItsFirstCheck)
{
    // 10:00 UTC is Monday 11:00 CET, slot 44, so the week {44, 45} holds at the first check.
    h.setWallClock(QDateTime::fromMSecsSinceEpoch(utc("2026-03-02T10:00:00"), Qt::UTC)); // Monday 11:00
    device.serveVideo(1);
    const QString action = addAction("SchedulerPtzPresets");
    // As the recalled list shows, the action recalls preset 5 on video 1 when the task begins and
    // preset 7 when it ends.
    ASSERT_EQ(send<IfSetPtzPresets>("SetPtzPresets", {Task, action, device.videoName(1), 5, 7, 0}), Succeeded);
    const QString id = addEvent("TimeTableEvent");
    // Before SetTimeTable the description is the default "Time table"; afterwards it is the
    // table's title.
    EXPECT_EQ(eventText(id), "Time table");
    ASSERT_EQ(setWeek(id, "Office hours", {44, 45}), Succeeded);
    EXPECT_EQ(eventText(id), "Office hours");
    h.advance(1000);
    ASSERT_TRUE(active());
    ASSERT_EQ(device.recalled.size(), 1);

    // Slot 44 is still ticked, so the check keeps the task active and does not recall a preset
    // again.
    ASSERT_EQ(setWeek(id, "Office hours", {44}), Succeeded);
    h.advance(1000);
    EXPECT_TRUE(active());
    EXPECT_EQ(device.recalled.size(), 1);

    // Slot 60 is Monday 15:00 local.
    ASSERT_EQ(setWeek(id, "Later", {60}), Succeeded);
    EXPECT_TRUE(active());
    h.advance(999);
    EXPECT_TRUE(active());
    h.advance(1);
    EXPECT_FALSE(active());
    // Exactly one recall on begin and one on end.
    EXPECT_EQ(device.recalled, (QList<QPair<QString, int>>{{device.videoName(1), 5}, {device.videoName(1), 7}}));

    const auto answer = get<IfGetTimeTable>("GetTimeTable", {Task, id});
    EXPECT_EQ(answer.title, "Later");
    // Only slot 60 remains set.
    for (int slot = 0; slot < kSchedulerWeekSlots; ++slot)
        ASSERT_EQ(answer.week[size_t(slot)], slot == 60) << slot;
}

// A stored week of another size is cut or padded to the week's 672
// quarter hours when it is loaded, and reading it stays inside it.
TEST_F(ClockItemsTest, StoredWeekOfAnotherSizeIsResizedOnLoad)
{
    // Sunday 23:50, the last quarter hour of the week.
    h.setWallClock(QDateTime::fromMSecsSinceEpoch(utc("2026-03-01T22:50:00"), Qt::UTC));
    // The clock sits in slot 671. A stored array shorter than the week is padded with unticked
    // slots and a longer one is cut. Slot 671 is therefore ticked only when the size exceeds 671:
    // sizes 10 and 0 leave it unticked, while 1000 and kSchedulerWeekSlots tick it.
    const struct
    {
        int size;
        bool lastTicked;
    } cases[] = {{10, false}, {0, false}, {1000, true}, {kSchedulerWeekSlots, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const QString id = addEvent("TimeTableEvent");
        // The command stores an empty week first; the block below then overwrites its "week" value
        // directly in the task's settings group.
        ASSERT_EQ(setWeek(id, "stored", {}), Succeeded);
        {
            IfSettings* out = nullptr;
            // openGlobal hands out a reference to the group; it is adopted so that the block's end
            // releases it before the reconnect.
            ASSERT_TRUE(h.settingsManager()->openGlobal(QStringLiteral("Scheduler.task.001.") + id, &out));
            QIfPtr<IfSettings> group;
            group.adopt(out);
            group->setValue(QStringLiteral("week"), QBitArray(c.size, true));
        }
        // Reconnecting makes the service load the rewritten week from settings.
        h.disconnect();
        h.connect();
        h.advance(1000);
        EXPECT_EQ(active(), c.lastTicked);
        const auto answer = get<IfGetTimeTable>("GetTimeTable", {Task, id});
        for (int slot = 0; slot < kSchedulerWeekSlots; ++slot)
            ASSERT_EQ(answer.week[size_t(slot)], slot < c.size) << slot;
        removeEvent(id);
    }
}

} // namespace
