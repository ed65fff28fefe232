/*
 * Loads settings files that hold bad stored values and checks that the scheduler refuses each bad
 * value with one log line while keeping everything else. Each case writes a good task "task.001"
 * plus task.002 with one item straight into the INI file through QSettings, connects a fresh
 * SchedulerHarness and renders task.002's loaded state as one string through a Get command. It
 * then compares the scheduler's log lines and checks the good task field by field. After
 * disconnecting, the file is read again to check that the refused values were not overwritten.
 */
#include "IfSchedulerItemCommands.h"
#include "IfSchedulerTaskCommands.h"
#include "QScheduler.h"
#include "QSchedulerTask.h"
#include "SchedulerHarness.h"

#include <QBitArray>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace schedtest;

namespace {

using Stored = QList<QPair<QString, QVariant>>;

// The response of a Get that must succeed.
template <class IfX>
typename IfX::Response get(SchedulerHarness& h, const char* name, const typename IfX::Request& request)
{
    // The request is copied into the command and its response copied out; a failed run is reported
    // with the command's name but still returns the response.
    auto cmd = h.make<IfX>(name);
    *cmdRequest(cmd.get()) = request;
    EXPECT_EQ(h.run(cmd.get()), IfCmdBase::Succeeded) << name;
    return *cmdResponse(cmd.get());
}

QStringList taskIds(SchedulerHarness& h)
{
    // The ids of the loaded tasks, in the order GetSchedulerTasks lists them.
    auto cmd = h.make<IfGetSchedulerTasks>("GetSchedulerTasks");
    EXPECT_EQ(h.run(cmd.get()), IfCmdBase::Succeeded);
    QStringList ids;
    for (const QTaskItem& item : cmdResponse(cmd.get())->taskList)
        ids.append(item.id);
    return ids;
}

// The texts of the scheduler's log lines.
QStringList schedulerLines(SchedulerHarness& h)
{
    QStringList texts;
    for (const QString& line : h.logLines()) {
        // Fields are split on " | "; field 1 names the source, and section from field 3 onward
        // keeps the whole text even if it contains " | " itself. chopped(2) drops each line's last
        // two characters.
        if (line.section(QStringLiteral(" | "), 1, 1).trimmed() == QLatin1String("Scheduler"))
            texts.append(line.section(QStringLiteral(" | "), 3).chopped(2));
    }
    return texts;
}

// What a settings file holds after a hand or a hostile management server
// edited it: a good task "task.001" (an input event of 5 s and an output
// action of 3 s), and "task.002" with one item of what each case stores.
const Stored kGoodTask = {
    {"Scheduler/tasks", QStringList({"task.001", "task.002"})},
    {"Scheduler.task.001/name", "good"},
    {"Scheduler.task.001/events", "SchedulerInputEvent.001"},
    {"Scheduler.task.001/actions", "SchedulerOutputAction.001"},
    {"Scheduler.task.001.SchedulerInputEvent.001/activationTime", "5"},
    {"Scheduler.task.001.SchedulerInputEvent.001/inputId", "input.live.0.dev.1"},
    {"Scheduler.task.001.SchedulerOutputAction.001/delayTime", "3"},
    {"Scheduler.task.001.SchedulerOutputAction.001/outputId", "output.live.0.dev.2"},
    {"Scheduler.task.001.SchedulerOutputAction.001/persistent", "false"},
    {"Scheduler.task.002/name", "under test"},
};

// Prefix of task.002's own group; item groups extend it with "." and the item id.
const QString T2 = QStringLiteral("Scheduler.task.002");

// Each case: what it stores besides the good task, what of task.002 loads
// (as its Get answers it), and the one log line it gives. Every other value
// loads as stored, and the good task loads whole.
TEST(StoredValuesTest, BadStoredValuesAreRefusedWithOneLineAndLoseNothingElse)
{
    // The name of the fake device's video; the Get answers report it as "video.live.0.dev.1".
    const QString video = FakeDevice::videoName("dev", 1);
    // loaded renders task.002's loaded state as one string, compared with expected; line is the
    // one scheduler log line the case must give.
    const struct Case
    {
        const char* what;
        Stored stored;
        std::function<QString(SchedulerHarness&)> loaded;
        const char* expected;
        const char* line;   // empty: no line
    } cases[] = {
        {"activation time beyond int",
         {{T2 + "/events", "SchedulerInputEvent.001"},
          {T2 + ".SchedulerInputEvent.001/activationTime", "99999999999999"},
          {T2 + ".SchedulerInputEvent.001/inputId", "input.live.0.dev.4"}},
         [](SchedulerHarness& h) {
             const auto r = get<IfGetSchedulerInputEvent>(h, "GetSchedulerInputEvent",
                                                          {"task.002", "SchedulerInputEvent.001"});
             // The out-of-range activation time loads as 0 while the input id is kept.
             return QStringLiteral("%1 %2").arg(r.input).arg(r.activationTime);
         },
         "input.live.0.dev.4 0",
         "Task \"task.002\", item \"SchedulerInputEvent.001\": stored activationTime \"99999999999999\" is not a "
         "whole number from -2147483648 to 2147483647; 0 used"},
        {"preset beyond int",
         {{T2 + "/actions", "SchedulerPtzPreset.001"},
          {T2 + ".SchedulerPtzPreset.001/preset", "99999999999"},
          {T2 + ".SchedulerPtzPreset.001/videoId", video},
          {T2 + ".SchedulerPtzPreset.001/waitTime", "4"}},
         [](SchedulerHarness& h) {
             const auto r = get<IfGetPtzPreset>(h, "GetPtzPreset", {"task.002", "SchedulerPtzPreset.001"});
             return QStringLiteral("%1 %2 %3").arg(r.videoId).arg(r.preset).arg(r.waitTime);
         },
         "video.live.0.dev.1 0 4",
         "Task \"task.002\", item \"SchedulerPtzPreset.001\": stored preset \"99999999999\" is not a whole "
         "number from -2147483648 to 2147483647; 0 used"},
        {"fraction for a preset",
         {{T2 + "/actions", "SchedulerPtzPresets.001"},
          {T2 + ".SchedulerPtzPresets.001/preset1", "1.5"},
          {T2 + ".SchedulerPtzPresets.001/preset2", "6"},
          {T2 + ".SchedulerPtzPresets.001/videoId", video}},
         [](SchedulerHarness& h) {
             const auto r = get<IfGetPtzPresets>(h, "GetPtzPresets", {"task.002", "SchedulerPtzPresets.001"});
             // The fraction is refused for preset1 alone; preset2 keeps its 6.
             return QStringLiteral("%1 %2").arg(r.preset1).arg(r.preset2);
         },
         "0 6",
         "Task \"task.002\", item \"SchedulerPtzPresets.001\": stored preset1 \"1.5\" is not a whole number "
         "from -2147483648 to 2147483647; 0 used"},
        {"unreadable delay",
         {{T2 + "/actions", "SchedulerOutputAction.001"},
          {T2 + ".SchedulerOutputAction.001/delayTime", "ten\nseconds"},
          {T2 + ".SchedulerOutputAction.001/outputId", "output.live.0.dev.3"},
          {T2 + ".SchedulerOutputAction.001/persistent", "true"}},
         [](SchedulerHarness& h) {
             const auto r = get<IfGetSchedulerOutputAction>(h, "GetSchedulerOutputAction",
                                                            {"task.002", "SchedulerOutputAction.001"});
             return QStringLiteral("%1 %2 %3").arg(r.output).arg(r.delayTime).arg(r.persistent);
         },
         "output.live.0.dev.3 0 1",
         // The value's escape as the scheduler writes it; the log writes its
         // backslash escaped in turn.
         "Task \"task.002\", item \"SchedulerOutputAction.001\": stored delayTime \"ten\\\\x0aseconds\" is not a "
         "whole number from -2147483648 to 2147483647; 0 used"},
        {"negative window mask",
         {{T2 + "/events", "VideoMotionEvent.001"},
          {T2 + ".VideoMotionEvent.001/activationTime", "2"},
          {T2 + ".VideoMotionEvent.001/videoId", video},
          {T2 + ".VideoMotionEvent.001/windowMask", "-1"}},
         [](SchedulerHarness& h) {
             const auto r =
                 get<IfGetVideoMotionEvent>(h, "GetVideoMotionEvent", {"task.002", "VideoMotionEvent.001"});
             // windowMask has the range 0 to 4294967295, so "-1" is refused and 0 used, while
             // video and activation time load as stored.
             return QStringLiteral("%1 %2 %3").arg(r.video).arg(r.activationTime).arg(r.windowMask);
         },
         "video.live.0.dev.1 2 0",
         "Task \"task.002\", item \"VideoMotionEvent.001\": stored windowMask \"-1\" is not a whole number from 0 "
         "to 4294967295; 0 used"},
        {"list for an activation time",
         {{T2 + "/conditions", "VideoNoSignalCondition.001"},
          {T2 + ".VideoNoSignalCondition.001/activationTime", QStringList({"1", "2"})},
          {T2 + ".VideoNoSignalCondition.001/videoId", video}},
         [](SchedulerHarness& h) {
             const auto r = get<IfGetVideoNoSignalEvent>(h, "GetVideoNoSignalEvent",
                                                         {"task.002", "VideoNoSignalCondition.001"});
             // A list stored as a number is refused; the log shows it joined with commas, as
             // "1,2".
             return QStringLiteral("%1 %2").arg(r.video).arg(r.activationTime);
         },
         "video.live.0.dev.1 0",
         "Task \"task.002\", item \"VideoNoSignalCondition.001\": stored activationTime \"1,2\" is not a whole "
         "number from -2147483648 to 2147483647; 0 used"},
        {"empty activation time",
         {{T2 + "/events", "NoDeviceEvent.001"},
          {T2 + ".NoDeviceEvent.001/activationTime", ""},
          {T2 + ".NoDeviceEvent.001/deviceId", "dev"}},
         [](SchedulerHarness& h) {
             const auto r = get<IfGetNoDeviceEvent>(h, "GetNoDeviceEvent", {"task.002", "NoDeviceEvent.001"});
             return QStringLiteral("%1 %2").arg(r.device).arg(r.activationTime);
         },
         "dev 0",
         "Task \"task.002\", item \"NoDeviceEvent.001\": stored activationTime \"\" is not a whole number from "
         "-2147483648 to 2147483647; 0 used"},
        {"date beyond 64 bits",
         {{T2 + "/conditions", "SchedulerDatesCondition.001"},
          {T2 + ".SchedulerDatesCondition.001/beginTime", "99999999999999999999"},
          {T2 + ".SchedulerDatesCondition.001/endTime", "1772532000000"}},
         [](SchedulerHarness& h) {
             const auto r = get<IfGetTaskDates>(h, "GetTaskDates", {"task.002", "SchedulerDatesCondition.001"});
             // beginTime is checked against the 64-bit range; the refused begin gives 0, and the
             // end is kept.
             return QStringLiteral("%1 %2").arg(r.begin).arg(r.end);
         },
         "0 1772532000000",
         "Task \"task.002\", item \"SchedulerDatesCondition.001\": stored beginTime \"99999999999999999999\" is "
         "not a whole number from -9223372036854775808 to 9223372036854775807; 0 used"},
        {"week that is no table",
         {{T2 + "/events", "TimeTableEvent.001"},
          {T2 + ".TimeTableEvent.001/week", "every night"},
          {T2 + ".TimeTableEvent.001/title", "Nights"}},
         [](SchedulerHarness& h) {
             const auto r = get<IfGetTimeTable>(h, "GetTimeTable", {"task.002", "TimeTableEvent.001"});
             // Counts the set bits of the loaded week; a string that is no bit table loads as all
             // clear, so 0.
             return QStringLiteral("%1 %2").arg(r.title).arg(std::count(r.week.begin(), r.week.end(), true));
         },
         "Nights 0",
         "Task \"task.002\", item \"TimeTableEvent.001\": stored week \"every night\" is no table of 672 bits; all "
         "clear used"},
        {"week of another size",
         {{T2 + "/events", "TimeTableEvent.001"},
          {T2 + ".TimeTableEvent.001/week", [] {
               // A 10-bit table with bit 3 set; it is padded to full size, so bit 3 stays set and
               // exactly 1 bit is set.
               QBitArray bits(10);
               bits.setBit(3);
               return bits;
           }()}},
         [](SchedulerHarness& h) {
             const auto r = get<IfGetTimeTable>(h, "GetTimeTable", {"task.002", "TimeTableEvent.001"});
             return QStringLiteral("%1 %2").arg(r.week[3]).arg(std::count(r.week.begin(), r.week.end(), true));
         },
         "1 1",
         "Task \"task.002\", item \"TimeTableEvent.001\": stored week a table of 10 bits is no table of 672 bits; "
         "cut or padded with clear bits"},
        {"unknown item type",
         {{T2 + "/actions", QStringList({"NoSuchAction.001", "SchedulerOutputAction.001"})},
          {T2 + ".NoSuchAction.001/x", "1"},
          {T2 + ".SchedulerOutputAction.001/outputId", "output.live.0.dev.3"}},
         [](SchedulerHarness& h) { return h.scheduler()->task("task.002")->actionIds().join(' '); },
         "SchedulerOutputAction.001",
         "Task \"task.002\": stored action \"NoSuchAction.001\" skipped: no item of type \"NoSuchAction\" can be "
         "made"},
        {"item listed twice",
         {{T2 + "/events", QStringList({"SchedulerInputEvent.001", "SchedulerInputEvent.001"})}},
         [](SchedulerHarness& h) { return h.scheduler()->task("task.002")->eventIds().join(' '); },
         "SchedulerInputEvent.001",
         "Task \"task.002\": stored event \"SchedulerInputEvent.001\" is listed twice: loaded once"},
        {"task id that is no object name",
         {{"Scheduler/tasks", QStringList({"task.001", "task.002", "task/3"})}, {"Scheduler.task/3/name", "x"}},
         [](SchedulerHarness& h) { return taskIds(h).join(' '); },
         "task.001 task.002",
         "Stored task \"task/3\" skipped: a task id has letters, digits, \".\" and \"_\" only"},
        // Removing "task" would remove every "task.NNN" with it.
        {"task id that is a dotted prefix of others",
         {{"Scheduler/tasks", QStringList({"task", "task.001", "task.002"})}, {"Scheduler.task/name", "x"}},
         [](SchedulerHarness& h) {
             auto del = h.make<IfDelTaskItem>("DelTaskItem");
             cmdRequest(del.get())->id = "task";
             const int state = h.run(del.get());
             // The skipped task "task" is not there to delete, so the command fails ("kept") and
             // task.001 and task.002 stay.
             return QStringLiteral("%1 %2").arg(taskIds(h).join(' ')).arg(state == IfCmdBase::Failed ? "kept" : "deleted");
         },
         "task.001 task.002 kept",
         "Stored task \"task\" skipped: removing it would remove task \"task.001\" with it"},
        {"task listed twice",
         {{"Scheduler/tasks", QStringList({"task.002", "task.001", "task.002"})}},
         [](SchedulerHarness& h) { return taskIds(h).join(' '); },
         "task.001 task.002",
         "Stored task \"task.002\" is listed twice: loaded once"},
        // The largest number leaves no next one: adding fails, nothing wraps.
        {"item number at the 64-bit limit",
         {{T2 + "/actions", "SchedulerOutputAction.9223372036854775807"}},
         [](SchedulerHarness& h) {
             // Adding a new action needs a number above the highest stored one, which is the
             // 64-bit maximum, so the add fails and the list is unchanged.
             auto add = h.make<IfAddAction>("AddAction");
             *cmdRequest(add.get()) = QAddActionReq{"task.002", "SchedulerOutputAction"};
             const int state = h.run(add.get());
             return QStringLiteral("%1 %2")
                 .arg(h.scheduler()->task("task.002")->actionIds().join(' '))
                 .arg(state == IfCmdBase::Failed ? "no new" : "new");
         },
         "SchedulerOutputAction.9223372036854775807 no new", ""},
    };
    // Each case gets a fresh harness, and with it its own settings file, plus a fake device "dev"
    // for the video and device ids.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchedulerHarness h;
        FakeDevice device(h.objectManager(), "dev");
        {
            // The QSettings is closed at the end of this scope, which writes the file before the
            // harness connects and loads it.
            QSettings file(h.settingsFile(), QSettings::IniFormat);
            // The case's values follow the good task's, so a case that stores "Scheduler/tasks"
            // replaces the good task list.
            for (const auto& value : kGoodTask + c.stored)
                file.setValue(value.first, value.second);
        }
        h.connect();

        EXPECT_EQ(c.loaded(h), QString::fromUtf8(c.expected));
        const QStringList lines = schedulerLines(h);
        // An empty line string means the case must log nothing.
        if (*c.line)
            EXPECT_EQ(lines, QStringList(QString::fromUtf8(c.line)));
        else
            EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();

        // The good task, whole.
        EXPECT_TRUE(taskIds(h).contains("task.001"));
        // Whatever task.002 holds, task.001 must still load every value it stored.
        const auto event = get<IfGetSchedulerInputEvent>(h, "GetSchedulerInputEvent",
                                                         {"task.001", "SchedulerInputEvent.001"});
        EXPECT_EQ(event.input, "input.live.0.dev.1");
        EXPECT_EQ(event.activationTime, 5);
        const auto action = get<IfGetSchedulerOutputAction>(h, "GetSchedulerOutputAction",
                                                            {"task.001", "SchedulerOutputAction.001"});
        EXPECT_EQ(action.output, "output.live.0.dev.2");
        EXPECT_EQ(action.delayTime, 3);
        EXPECT_EQ(h.scheduler()->task("task.001")->name(), "good");

        // Refused values are not written back; the file keeps what it held.
        h.disconnect();
        // Reopened only after disconnect, so it sees the file as the scheduler left it.
        QSettings file(h.settingsFile(), QSettings::IniFormat);
        for (const auto& value : c.stored) {
            // The task list under "Scheduler/" is left out of the comparison; every item and task
            // key must come back exactly as stored.
            if (!value.first.startsWith("Scheduler/")) {
                EXPECT_EQ(file.value(value.first), value.second) << value.first.toStdString();
            }
        }
    }
}

} // namespace
