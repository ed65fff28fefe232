/*
 * Drives the scheduler service through the harness with gtest: each test sends commands by
 * registration name, moves the virtual clock with advance, and then checks the command's final
 * state, the task list, the INI settings file or the "SetOutput" switches the fake device
 * recorded. The fixture connects in SetUp and holds one harness and one fake device named "dev".
 * Its helpers wrap the usual Set, Add and Get commands and return either the final state or the
 * new item id. The device must serve an output before switches to it can be recorded, and timed
 * work runs only when a test advances the clock. A last helper looks objects up by name, so the
 * harness test can check that fake device reports reach the objects' clients.
 */
#include "IfInput.h"
#include "IfSchedulerItemCommands.h"
#include "IfVideoChannel.h"
#include "IfSchedulerTaskCommands.h"
#include "QScheduler.h"
#include "QSchedulerTask.h"
#include "SchedulerHarness.h"

#include <QDomDocument>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

using schedtest::FakeDevice;
using schedtest::SchedulerHarness;

namespace {

// Short names for the final states that run() returns, so the case tables can compare plain ints.
constexpr int Succeeded = IfCmdBase::Succeeded;
constexpr int Failed = IfCmdBase::Failed;
constexpr int Cancelled = IfCmdBase::Cancelled;

// Fixture for the service tests; each test gets a fresh harness, temporary settings folder and
// fake device.
class SchedulerServiceTest : public ::testing::Test
{
protected:
    // Every fixture test starts connected; a test that needs the disconnected state calls
    // h.disconnect itself.
    void SetUp() override { h.connect(); }

    // The same command creates a task or, for an existing id, renames it and sets whether it is
    // enabled; returns the final state from run.
    int setTask(const QString& id, const QString& name, bool enabled)
    {
        auto cmd = h.make<IfSetTaskItem>("SetTaskItem");
        cmdRequest(cmd.get())->info = QTaskItem{id, name, enabled};
        return h.run(cmd.get());
    }

    // Uses EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
    // returning void; on failure the failure is still recorded and whatever taskList holds is
    // returned.
    QList<QTaskItem> tasks()
    {
        auto cmd = h.make<IfGetSchedulerTasks>("GetSchedulerTasks");
        EXPECT_EQ(h.run(cmd.get()), Succeeded);
        return cmdResponse(cmd.get())->taskList;
    }

    // Keeps the order in which the service lists the tasks; the tests expect that order to be
    // sorted by id.
    QStringList taskIds()
    {
        QStringList ids;
        for (const QTaskItem& item : tasks())
            ids.append(item.id);
        return ids;
    }

    // The new id, empty on failure.
    QString addEvent(const QString& task, const QString& factory)
    {
        auto cmd = h.make<IfAddEvent>("AddEvent");
        *cmdRequest(cmd.get()) = QAddEventReq{task, factory};
        // The eventId is read only when the command succeeded, so a failed add always yields an
        // empty string.
        return h.run(cmd.get()) == Succeeded ? cmdResponse(cmd.get())->eventId : QString();
    }

    QString addAction(const QString& task, const QString& factory)
    {
        auto cmd = h.make<IfAddAction>("AddAction");
        *cmdRequest(cmd.get()) = QAddActionReq{task, factory};
        // Like addEvent, but the id comes from the response's actionId.
        return h.run(cmd.get()) == Succeeded ? cmdResponse(cmd.get())->actionId : QString();
    }

    int setInputEvent(const QString& task, const QString& id, const QString& input, int seconds)
    {
        // `seconds` is the activation time: with 5, the input must stay active for 5000 ms of
        // virtual time before the event fires.
        auto cmd = h.make<IfSetSchedulerInputEvent>("SetSchedulerInputEvent");
        *cmdRequest(cmd.get()) = QSetSchedulerInputEventReq{task, id, input, seconds};
        return h.run(cmd.get());
    }

    int setOutputAction(const QString& task, const QString& id, const QString& output, int seconds,
                        bool persistent = false)
    {
        // `seconds` is the delay before the output is switched off after the task ends;
        // `persistent` defaults to false, so the tests expect a later switch-off.
        auto cmd = h.make<IfSetSchedulerOutputAction>("SetSchedulerOutputAction");
        *cmdRequest(cmd.get()) = QSetSchedulerOutputActionReq{task, id, output, seconds, persistent};
        return h.run(cmd.get());
    }

    QVariant stored(const QString& key)
    {
        // Reads the settings file directly as INI, bypassing the service, so the tests check what
        // was actually written; keys take the form "Group/key", e.g. "Scheduler/tasks".
        QSettings file(h.settingsFile(), QSettings::IniFormat);
        return file.value(key);
    }

    QStringList storedGroups()
    {
        // Item groups are named "Scheduler.<task>.<item>", so the tests can find a task's items
        // with a prefix check on these names.
        QSettings file(h.settingsFile(), QSettings::IniFormat);
        return file.childGroups();
    }

    // A task "task.001" whose input event (input 1, `seconds`) begins an
    // output action on output 2 with `delay`.
    void buildAlarmTask(int seconds, int delay)
    {
        ASSERT_EQ(setTask("task.001", "alarm", true), Succeeded);
        // The first item of a factory type in a new task is numbered .001.
        ASSERT_EQ(addEvent("task.001", "SchedulerInputEvent"), "SchedulerInputEvent.001");
        ASSERT_EQ(addAction("task.001", "SchedulerOutputAction"), "SchedulerOutputAction.001");
        ASSERT_EQ(setInputEvent("task.001", "SchedulerInputEvent.001", device.inputName(1), seconds), Succeeded);
        ASSERT_EQ(setOutputAction("task.001", "SchedulerOutputAction.001", device.outputName(2), delay),
                  Succeeded);
        // Attaches the fake as provider of output 2 so the action's "SetOutput" commands reach it
        // and are recorded.
        device.serveOutput(2);
    }

    using Switch = QPair<QString, bool>;
    // The two switches the alarm task's action is expected to send to output 2.
    Switch on() const { return {device.outputName(2), true}; }
    Switch off() const { return {device.outputName(2), false}; }

    SchedulerHarness h;
    // Members are constructed in declaration order, so h exists before this initializer calls
    // h.objectManager(); they are destroyed in reverse, so the device goes before the harness.
    FakeDevice device{h.objectManager(), "dev"};
};

TEST_F(SchedulerServiceTest, TaskCommandsKeepTheTaskListAndItsSettings)
{
    // Ids are added out of order to show that the list comes back sorted.
    for (const char* id : {"task.003", "task.001", "task.002"})
        EXPECT_EQ(setTask(id, QString("name ") + id, true), Succeeded);
    EXPECT_EQ(taskIds(), QStringList({"task.001", "task.002", "task.003"}));
    // The persisted list in the "Scheduler" group is sorted as well.
    EXPECT_EQ(stored("Scheduler/tasks").toStringList(), QStringList({"task.001", "task.002", "task.003"}));

    // Renaming and disabling an existing task; both survive a reconnection.
    EXPECT_EQ(setTask("task.002", "renamed", false), Succeeded);
    // A new task's first input event is numbered .001.
    EXPECT_EQ(addEvent("task.002", "SchedulerInputEvent"), "SchedulerInputEvent.001");
    EXPECT_EQ(setInputEvent("task.002", "SchedulerInputEvent.001", device.inputName(1), 7), Succeeded);
    // Reconnecting makes the service start over from what is stored in the settings file.
    h.disconnect();
    h.connect();
    const QList<QTaskItem> reloaded = tasks();
    ASSERT_EQ(reloaded.size(), 3);
    // Index 1 is task.002 in the sorted list; status is false because the task was disabled.
    EXPECT_EQ(reloaded[1].name, "renamed");
    EXPECT_FALSE(reloaded[1].status);
    EXPECT_TRUE(reloaded[0].status);

    auto get = h.make<IfGetTaskItem>("GetTaskItem");
    cmdRequest(get.get())->id = "task.002";
    ASSERT_EQ(h.run(get.get()), Succeeded);
    // The events text carries each item as an object attribute plus a description that includes
    // the 7 second activation time.
    EXPECT_TRUE(cmdResponse(get.get())->events.contains("object=\"SchedulerInputEvent.001\""));
    EXPECT_TRUE(cmdResponse(get.get())->events.contains("is activated for at least 7 sec."));

    // Deleting removes the task's group with its items' groups.
    EXPECT_TRUE(storedGroups().contains("Scheduler.task.002.SchedulerInputEvent.001"));
    // Deleting task.002 must also remove its item group, which was checked to exist just above.
    auto del = h.make<IfDelTaskItem>("DelTaskItem");
    cmdRequest(del.get())->id = "task.002";
    EXPECT_EQ(h.run(del.get()), Succeeded);
    EXPECT_EQ(stored("Scheduler/tasks").toStringList(), QStringList({"task.001", "task.003"}));
    // No group may remain with the deleted task's prefix.
    for (const QString& group : storedGroups())
        EXPECT_FALSE(group.startsWith("Scheduler.task.002")) << group.toStdString();
    // The group of task.001 stays.
    EXPECT_TRUE(storedGroups().contains("Scheduler.task.001"));

    // Unknown ids fail and change nothing.
    auto delAgain = h.make<IfDelTaskItem>("DelTaskItem");
    cmdRequest(delAgain.get())->id = "task.002";
    // A second delete of the same id fails because the task is gone.
    EXPECT_EQ(h.run(delAgain.get()), Failed);
    auto getUnknown = h.make<IfGetTaskItem>("GetTaskItem");
    cmdRequest(getUnknown.get())->id = "task.009";
    EXPECT_EQ(h.run(getUnknown.get()), Failed);
    // Adding to an unknown task yields the empty id.
    EXPECT_EQ(addEvent("task.009", "SchedulerInputEvent"), QString());
    EXPECT_EQ(taskIds(), QStringList({"task.001", "task.003"}));
}

// Refused ids must reach neither the task list nor the stored list.
TEST_F(SchedulerServiceTest, TaskIdsThatWouldCaptureOtherGroupsAreRefused)
{
    ASSERT_EQ(setTask("task.001", "one", true), Succeeded);
    const struct
    {
        const char* id;
        int state;
    } cases[] = {
        {"", Failed},
        {"task", Failed},          // removing it would remove task.001
        {"task.001.x", Failed},    // would go with task.001
        {"task 2", Failed},
        {"task/2", Failed},
        {"task.001]", Failed},
        {"task.0011", Succeeded},  // a sibling, not a dotted prefix
        {"other_task.1", Succeeded},
    };
    // SCOPED_TRACE labels each failure with the id being tried.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(setTask(c.id, "x", true), c.state);
    }
    // "task.0011" sorts after "task.001" as a string; none of the refused ids appears.
    EXPECT_EQ(taskIds(), QStringList({"other_task.1", "task.001", "task.0011"}));
    EXPECT_EQ(stored("Scheduler/tasks").toStringList(), QStringList({"other_task.1", "task.001", "task.0011"}));
}

TEST_F(SchedulerServiceTest, CommandsWhileDisconnectedAreCancelled)
{
    // While disconnected the command ends Cancelled rather than Failed; after reconnecting the
    // same kind of command succeeds.
    h.disconnect();
    auto list = h.make<IfGetSchedulerTasks>("GetSchedulerTasks");
    EXPECT_EQ(h.run(list.get()), Cancelled);
    h.connect();
    auto again = h.make<IfGetSchedulerTasks>("GetSchedulerTasks");
    EXPECT_EQ(h.run(again.get()), Succeeded);
}

TEST_F(SchedulerServiceTest, FactoryListHoldsTheCoreGroupsAndTypes)
{
    auto cmd = h.make<IfGetFactoryList>("GetFactoryList");
    ASSERT_EQ(h.run(cmd.get()), Succeeded);
    const QFactoryListRes* res = cmdResponse(cmd.get());
    // Flattens the XML answer: for each group under the root, one "category=text" entry, then one
    // entry per type joining object, text, icon and config with "|", e.g. "inputs=Input" followed
    // by "SchedulerInputEvent|Input activated|input|SchedulerInputEventConfig".
    const auto listed = [](const QString& text) {
        QDomDocument document;
        // EXPECT rather than ASSERT inside the lambda; on a parse failure it returns an empty
        // list, which makes the comparison below fail.
        EXPECT_TRUE(document.setContent(text));
        QStringList entries;
        for (QDomElement group = document.documentElement().firstChildElement(); !group.isNull();
             group = group.nextSiblingElement()) {
            entries.append(group.attribute("category") + "=" + group.attribute("text"));
            for (QDomElement type = group.firstChildElement(); !type.isNull(); type = type.nextSiblingElement())
                entries.append(QStringList({type.attribute("object"), type.attribute("text"), type.attribute("icon"),
                                            type.attribute("config")})
                                   .join("|"));
        }
        return entries;
    };
    EXPECT_EQ(listed(res->events),
              QStringList({"inputs=Input", "SchedulerInputEvent|Input activated|input|SchedulerInputEventConfig",
                           "outputs=Output",
                           "SchedulerOutputEvent|Output activated|output|SchedulerOutputEventConfig", "time=Time",
                           "SchedulerDatesEvent|Date range|calendar|SchedulerDatesEventConfig",
                           "TimeTableEvent|Time table|time_table|TimeTableEventConfig", "system=System",
                           "NoDeviceEvent|No connection|server|SchedulerNoDeviceConfig", "video=Video",
                           "VideoMotionEvent|Motion detected|video|VideoMotionConfig",
                           "VideoNoMotionEvent|No motion detected|video|VideoMotionConfig",
                           "VideoNoSignalEvent|No video signal|video|VideoNoSignalConfig"}));
    // Each condition uses the same config page as its matching event, e.g. SchedulerInputCondition
    // with SchedulerInputEventConfig.
    EXPECT_EQ(listed(res->conditions),
              QStringList({"inputs=Input", "SchedulerInputCondition|Input is active|input|SchedulerInputEventConfig",
                           "outputs=Output",
                           "SchedulerOutputCondition|Output is active|output|SchedulerOutputEventConfig",
                           "time=Time", "SchedulerDatesCondition|Date range|calendar|SchedulerDatesEventConfig",
                           "TimeTableCondition|Time range|time_table|TimeTableEventConfig", "system=System",
                           "NoDeviceCondition|No connection|server|SchedulerNoDeviceConfig", "video=Video",
                           "VideoMotionCondition|Motion detected|video|VideoMotionConfig",
                           "VideoNoMotionCondition|No motion detected|video|VideoMotionConfig",
                           "VideoNoSignalCondition|No video signal|video|VideoNoSignalConfig"}));
    // Actions have their own groups: outputs, ptz and system.
    EXPECT_EQ(listed(res->actions),
              QStringList({"outputs=Output",
                           "SchedulerOutputAction|Activate output|output|SchedulerOutputActionConfig", "ptz=PTZ",
                           "SchedulerPtzPreset|Recall preset|preset_save|SchedulerPtzPresetActionConfig",
                           "SchedulerPtzPresets|Recall preset and return|preset_save|SchedulerPtzPresetsActionConfig",
                           "system=System",
                           "SchedulerStartProgram|Execute program|run|SchedulerStartProgramActionConfig"}));
}

// nextItemId is static, so it can be tested without a harness.
TEST(SchedulerItemIdTest, NewNumberIsTheHighestOfExactlyThatTypePlusOne)
{
    const struct
    {
        QStringList ids;
        const char* factory;
        const char* expected;
    } cases[] = {
        {{}, "SchedulerOutputEvent", "SchedulerOutputEvent.001"},
        {{"SchedulerOutputEvent.001", "SchedulerOutputEvent.003"}, "SchedulerOutputEvent",
         "SchedulerOutputEvent.004"},
        // A type whose name contains the factory id is another type.
        {{"SchedulerPtzPresets.004"}, "SchedulerPtzPreset", "SchedulerPtzPreset.001"},
        {{"SchedulerPtzPreset.002", "SchedulerPtzPresets.009"}, "SchedulerPtzPreset", "SchedulerPtzPreset.003"},
        // Numbers compare as numbers, past 999 too.
        {{"X.999", "X.1000"}, "X", "X.1001"},
        {{"X.1000", "X.999"}, "X", "X.1001"},
        {{"X.abc", "X.002"}, "X", "X.003"},
        // The largest number there is leaves no next one; beyond it is no number.
        {{"X.9223372036854775806"}, "X", "X.9223372036854775807"},
        {{"X.9223372036854775807", "X.002"}, "X", ""},
        {{"X.99999999999999999999", "X.002"}, "X", "X.003"},
    };
    // Traced by the expected id; for the case that expects an empty string the trace label is
    // empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Traced examples: {"X.999","X.1000"} gives X.1001 in either order, because 1000 is larger
        // than 999 as a number; "X.abc" is skipped, so X.003 follows X.002;
        // "X.9223372036854775807" is the largest qint64, so no next id exists and the result is
        // empty.
        EXPECT_EQ(QScheduler::nextItemId(c.ids, c.factory), c.expected);
    }
}

TEST_F(SchedulerServiceTest, ItemsAreNumberedAndRemoved)
{
    ASSERT_EQ(setTask("task.001", "t", true), Succeeded);
    EXPECT_EQ(addEvent("task.001", "SchedulerInputEvent"), "SchedulerInputEvent.001");
    EXPECT_EQ(addEvent("task.001", "SchedulerInputEvent"), "SchedulerInputEvent.002");
    EXPECT_EQ(addEvent("task.001", "SchedulerOutputEvent"), "SchedulerOutputEvent.001");
    // An unknown factory name yields the empty id.
    EXPECT_EQ(addEvent("task.001", "NoSuchEvent"), QString());
    auto del = h.make<IfDelEvent>("DelEvent");
    *cmdRequest(del.get()) = QDelEventReq{"task.001", "SchedulerInputEvent.002"};
    EXPECT_EQ(h.run(del.get()), Succeeded);
    // A DelEvent with an empty request names no item and fails.
    EXPECT_EQ(h.run(h.make<IfDelEvent>("DelEvent").get()), Failed);
    // Number .002 is handed out again because only .001 is left and the next id is the highest
    // plus one.
    EXPECT_EQ(addEvent("task.001", "SchedulerInputEvent"), "SchedulerInputEvent.002");
}

TEST_F(SchedulerServiceTest, CommandsThatNoItemTakesFail)
{
    ASSERT_EQ(setTask("task.001", "t", true), Succeeded);
    ASSERT_EQ(addEvent("task.001", "SchedulerInputEvent"), "SchedulerInputEvent.001");
    // Unknown task, unknown item, an item of another type, and a command
    // that no factory routes.
    EXPECT_EQ(setInputEvent("task.009", "SchedulerInputEvent.001", device.inputName(1), 1), Failed);
    // The task exists, but item .009 does not.
    EXPECT_EQ(setInputEvent("task.001", "SchedulerInputEvent.009", device.inputName(1), 1), Failed);
    // An output-action command aimed at an input event's id fails.
    EXPECT_EQ(setOutputAction("task.001", "SchedulerInputEvent.001", device.outputName(1), 1), Failed);
    // Only the task id is set, and the task holds no video motion event.
    auto motion = h.make<IfSetVideoMotionEvent>("SetVideoMotionEvent");
    cmdRequest(motion.get())->taskId = "task.001";
    EXPECT_EQ(h.run(motion.get()), Failed);
    // A name that resolves to no output fails; the Get keeps the old values.
    EXPECT_EQ(setInputEvent("task.001", "SchedulerInputEvent.001", device.inputName(1), 4), Succeeded);
    // An input name that resolves to nothing fails, and the earlier values (input 1, 4 s) stay.
    EXPECT_EQ(setInputEvent("task.001", "SchedulerInputEvent.001", "bad name", 9), Failed);
    auto get = h.make<IfGetSchedulerInputEvent>("GetSchedulerInputEvent");
    *cmdRequest(get.get()) = QGetSchedulerInputEventReq{"task.001", "SchedulerInputEvent.001"};
    ASSERT_EQ(h.run(get.get()), Succeeded);
    EXPECT_EQ(cmdResponse(get.get())->input, device.inputName(1));
    EXPECT_EQ(cmdResponse(get.get())->activationTime, 4);
}

TEST_F(SchedulerServiceTest, InputActiveForTheActivationTimeSwitchesTheOutputOnAndLaterOff)
{
    // Activation time 5 s, switch-off delay 3 s.
    buildAlarmTask(5, 3);
    device.setInput(1, true);
    // 4999 ms is 1 ms short of the 5000 ms activation time, so nothing is sent yet.
    h.advance(4999);
    EXPECT_TRUE(device.switched.isEmpty());
    h.advance(1);
    EXPECT_EQ(device.switched, QList<Switch>({on()}));
    EXPECT_TRUE(h.scheduler()->task("task.001")->isActive());

    // The task ends as soon as the input drops, but the switch-off waits out the 3 s delay:
    // nothing at 2999 ms, off at 3000 ms.
    device.setInput(1, false);
    h.advance(2999);
    EXPECT_FALSE(h.scheduler()->task("task.001")->isActive());
    EXPECT_EQ(device.switched, QList<Switch>({on()}));
    h.advance(1);
    EXPECT_EQ(device.switched, QList<Switch>({on(), off()}));

    // Active and inactive again within the activation time: nothing.
    device.setInput(1, true);
    // 4000 ms is under the 5000 ms activation time, so the event never fires.
    h.advance(4000);
    device.setInput(1, false);
    // Waiting a long time afterwards shows that no late switch was sent.
    h.advance(10000);
    EXPECT_EQ(device.switched.size(), 2);
}

TEST_F(SchedulerServiceTest, GetAnswersTheChoiceListAndTheSettings)
{
    // The device has 2 outputs and 1 input, so the choice lists are expected to offer outputs 0
    // and 1 and input 0.
    device.setConnected(h.deviceManager(), true, 2, 1);
    buildAlarmTask(5, 3);
    auto get = h.make<IfGetSchedulerOutputAction>("GetSchedulerOutputAction");
    *cmdRequest(get.get()) = QGetSchedulerOutputActionReq{"task.001", "SchedulerOutputAction.001"};
    ASSERT_EQ(h.run(get.get()), Succeeded);
    const QGetSchedulerOutputActionRes* res = cmdResponse(get.get());
    // Choices are given as object="..." attributes inside the text.
    EXPECT_TRUE(res->outputs.contains("object=\"" + device.outputName(1) + "\"")) << res->outputs.toStdString();
    EXPECT_TRUE(res->outputs.contains("object=\"" + device.outputName(0) + "\"")) << res->outputs.toStdString();
    EXPECT_EQ(res->delayTime, 3);
    EXPECT_FALSE(res->persistent);
    // Each item is stored under its own group, "Scheduler.<task>.<item>/<key>".
    EXPECT_EQ(stored("Scheduler.task.001.SchedulerOutputAction.001/outputId").toString(), device.outputName(2));
    EXPECT_EQ(stored("Scheduler.task.001.SchedulerOutputAction.001/delayTime").toInt(), 3);
    EXPECT_EQ(stored("Scheduler.task.001.SchedulerInputEvent.001/activationTime").toInt(), 5);

    auto getEvent = h.make<IfGetSchedulerInputEvent>("GetSchedulerInputEvent");
    *cmdRequest(getEvent.get()) = QGetSchedulerInputEventReq{"task.001", "SchedulerInputEvent.001"};
    ASSERT_EQ(h.run(getEvent.get()), Succeeded);
    EXPECT_TRUE(cmdResponse(getEvent.get())->inputs.contains("object=\"" + device.inputName(0) + "\""))
        << cmdResponse(getEvent.get())->inputs.toStdString();
    EXPECT_EQ(cmdResponse(getEvent.get())->activationTime, 5);
}

TEST_F(SchedulerServiceTest, OutputEventMakesTheTaskActive)
{
    ASSERT_EQ(setTask("task.001", "t", true), Succeeded);
    ASSERT_EQ(addEvent("task.001", "SchedulerOutputEvent"), "SchedulerOutputEvent.001");
    auto set = h.make<IfSetSchedulerOutputEvent>("SetSchedulerOutputEvent");
    *cmdRequest(set.get()) = QSetSchedulerOutputEventReq{"task.001", "SchedulerOutputEvent.001",
                                                         device.outputName(1), 0};
    ASSERT_EQ(h.run(set.get()), Succeeded);
    device.setOutput(1, true);
    // advance(0) runs only what is already due, without moving the clock.
    h.advance(0);
    EXPECT_TRUE(h.scheduler()->task("task.001")->isActive());
    device.setOutput(1, false);
    h.advance(0);
    EXPECT_FALSE(h.scheduler()->task("task.001")->isActive());
}

TEST_F(SchedulerServiceTest, SetOnAnActiveEventEndsTheActions)
{
    // Activation time 0, delay 2 s; the input going on switches the output on at once.
    buildAlarmTask(0, 2);
    device.setInput(1, true);
    h.advance(0);
    ASSERT_EQ(device.switched, QList<Switch>({on()}));
    // Setting the event again while it is active is expected to end the task, and the switch-off
    // then waits out the 2 s delay.
    ASSERT_EQ(setInputEvent("task.001", "SchedulerInputEvent.001", device.inputName(1), 0), Succeeded);
    EXPECT_FALSE(h.scheduler()->task("task.001")->isActive());
    h.advance(2000);
    EXPECT_EQ(device.switched, QList<Switch>({on(), off()}));
}

TEST_F(SchedulerServiceTest, LargeDelaysDoNotWrap)
{
    // 3,000,000 s is 3e9 ms, above the signed 32-bit maximum of 2,147,483,647; the 1 s advance
    // checks that no switch-off arrives early.
    buildAlarmTask(0, 3000000); // 3e9 ms does not fit 32 bits
    device.setInput(1, true);
    h.advance(0);
    device.setInput(1, false);
    h.advance(1000);
    EXPECT_EQ(device.switched, QList<Switch>({on()}));
    auto get = h.make<IfGetSchedulerOutputAction>("GetSchedulerOutputAction");
    *cmdRequest(get.get()) = QGetSchedulerOutputActionReq{"task.001", "SchedulerOutputAction.001"};
    ASSERT_EQ(h.run(get.get()), Succeeded);
    // The Get returns the stored delay and output unchanged.
    EXPECT_EQ(cmdResponse(get.get())->delayTime, 3000000);
    EXPECT_EQ(cmdResponse(get.get())->output, device.outputName(2));

    // A negative delay counts as none.
    ASSERT_EQ(setOutputAction("task.001", "SchedulerOutputAction.001", device.outputName(2), -5), Succeeded);
    device.setInput(1, true);
    h.advance(0);
    device.setInput(1, false);
    h.advance(0);
    // The test expects exactly one "off", arriving right after the second "on", because the delay
    // now counts as 0.
    EXPECT_EQ(device.switched, QList<Switch>({on(), on(), off()}));
}

// Re-pointing an output action to another output: the output it leaves is
// switched off first when the action switched it on and would switch it off
// later (task active, or a switch-off pending); otherwise it would stay on
// for good. A persistent action leaves its output on, as it always does.
TEST_F(SchedulerServiceTest, RepointedOutputActionSwitchesTheOutputItLeavesOff)
{
    // Active keeps the input on; Pending drops the input and waits 1 s, inside the 30 s delay;
    // Ended waits the full 30 s, so the switch-off has already gone out.
    enum State { Active, Pending, Ended };
    enum Target { Other, Same, Missing };
    const struct
    {
        const char* what;
        bool persistent;
        State state;
        Target target;
        int setState;
        const char* afterSet;   // o: old output, n: new one; + on, - off
        const char* afterEnd;   // after the task ended and a minute passed
    } cases[] = {
        {"active", false, Active, Other, Succeeded, "o+ o-", "o+ o- n-"},
        {"switch-off pending", false, Pending, Other, Succeeded, "o+ o-", "o+ o-"},
        {"switched off already", false, Ended, Other, Succeeded, "o+ o-", "o+ o-"},
        // The new setting is not persistent: the new output is switched off.
        {"persistent and active", true, Active, Other, Succeeded, "o+", "o+ n-"},
        {"persistent after its task", true, Ended, Other, Succeeded, "o+", "o+"},
        {"active, the same output again", false, Active, Same, Succeeded, "o+", "o+ o-"},
        {"active, an output that does not exist", false, Active, Missing, Failed, "o+ o-", "o+ o-"},
    };
    // n gives each case its own task, input and outputs (input n, outputs 10+n and 20+n), so
    // timers left over from earlier cases cannot touch this one.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        // Zero-padded to three digits, e.g. n=3 gives "task.003".
        const QString task = QStringLiteral("task.%1").arg(n, 3, 10, QLatin1Char('0'));
        const QString oldOutput = device.outputName(10 + n);
        const QString newOutput = device.outputName(20 + n);
        ASSERT_EQ(setTask(task, "t", true), Succeeded);
        ASSERT_EQ(addEvent(task, "SchedulerInputEvent"), "SchedulerInputEvent.001");
        ASSERT_EQ(addAction(task, "SchedulerOutputAction"), "SchedulerOutputAction.001");
        ASSERT_EQ(setInputEvent(task, "SchedulerInputEvent.001", device.inputName(n), 0), Succeeded);
        ASSERT_EQ(setOutputAction(task, "SchedulerOutputAction.001", oldOutput, 30, c.persistent), Succeeded);
        device.serveOutput(10 + n);
        device.serveOutput(20 + n);
        // Cleared so that shown() sees only this case's switches, not the ones from setup or
        // earlier cases.
        device.switched.clear();
        // Renders the records as "o+", "n-" and so on, with "?" for any other output, joined by
        // spaces.
        const auto shown = [&] {
            QStringList texts;
            for (const Switch& s : qAsConst(device.switched))
                texts.append(QString(s.first == oldOutput ? "o" : s.first == newOutput ? "n" : "?")
                             + (s.second ? "+" : "-"));
            return texts.join(' ');
        };

        device.setInput(n, true);
        h.advance(0);
        if (c.state != Active) {
            device.setInput(n, false);
            // 30000 ms is the whole 30 s delay, so Ended already has "o-"; 1000 ms leaves Pending
            // with 29 s still to wait.
            h.advance(c.state == Ended ? 30000 : 1000);
        }
        const QString target = c.target == Other ? newOutput : c.target == Same ? oldOutput : "bad name";
        EXPECT_EQ(setOutputAction(task, "SchedulerOutputAction.001", target, 30, false), c.setState);
        EXPECT_EQ(shown(), c.afterSet);

        // Ends the task and waits 60 s, longer than the 30 s delay, so any switch-off of the new
        // output is sent.
        device.setInput(n, false);
        h.advance(60000);
        EXPECT_EQ(shown(), c.afterEnd);
    }
}

// A switch-off still pending goes out when the action goes, whatever ends it.
TEST_F(SchedulerServiceTest, PendingSwitchOffIsSentWhenTheActionGoes)
{
    // The three ways the action goes away: deleting its task, a disconnection, and deleting the
    // service.
    enum Ending { DeleteTask, Disconnect, StopCore };
    for (Ending ending : {DeleteTask, Disconnect, StopCore}) {
        SCOPED_TRACE(ending);
        // A fresh harness and device for each ending, since each ending tears down the connection
        // or the service.
        SchedulerHarness harness;
        FakeDevice dev(harness.objectManager(), "dev");
        // Builds through the fixture's helpers over the local harness.
        harness.connect();
        auto set = harness.make<IfSetTaskItem>("SetTaskItem");
        cmdRequest(set.get())->info = QTaskItem{"task.001", "t", true};
        ASSERT_EQ(harness.run(set.get()), Succeeded);
        auto addE = harness.make<IfAddEvent>("AddEvent");
        *cmdRequest(addE.get()) = QAddEventReq{"task.001", "SchedulerInputEvent"};
        ASSERT_EQ(harness.run(addE.get()), Succeeded);
        auto addA = harness.make<IfAddAction>("AddAction");
        *cmdRequest(addA.get()) = QAddActionReq{"task.001", "SchedulerOutputAction"};
        ASSERT_EQ(harness.run(addA.get()), Succeeded);
        auto setE = harness.make<IfSetSchedulerInputEvent>("SetSchedulerInputEvent");
        *cmdRequest(setE.get()) = QSetSchedulerInputEventReq{"task.001", "SchedulerInputEvent.001",
                                                             dev.inputName(1), 0};
        ASSERT_EQ(harness.run(setE.get()), Succeeded);
        auto setA = harness.make<IfSetSchedulerOutputAction>("SetSchedulerOutputAction");
        *cmdRequest(setA.get()) = QSetSchedulerOutputActionReq{"task.001", "SchedulerOutputAction.001",
                                                               dev.outputName(2), 60, false};
        // Delay 60 s, so after the input drops the switch-off is pending for a long time.
        ASSERT_EQ(harness.run(setA.get()), Succeeded);
        dev.serveOutput(2);
        dev.setInput(1, true);
        harness.advance(0);
        dev.setInput(1, false);
        // The input drops and 1 s passes, so 59 s of the delay remain.
        harness.advance(1000);
        // Only the "on" has been sent so far.
        ASSERT_EQ(dev.switched.size(), 1);

        switch (ending) {
        case DeleteTask: {
            auto del = harness.make<IfDelTaskItem>("DelTaskItem");
            cmdRequest(del.get())->id = "task.001";
            EXPECT_EQ(harness.run(del.get()), Succeeded);
            break;
        }
        case Disconnect: harness.disconnect(); break;
        case StopCore: harness.stopScheduler(); break;
        }
        // The "off" is expected to arrive at once when the action goes, not after the remaining
        // delay.
        EXPECT_EQ(dev.switched, QList<Switch>({{dev.outputName(2), true}, {dev.outputName(2), false}}));
        // 120 s is well past the 60 s delay; the size check shows that no second "off" follows.
        harness.advance(120000);
        EXPECT_EQ(dev.switched.size(), 2);
    }
}

} // namespace

namespace {

// Looks an object up by name and interface id in the harness's object manager and adopts the
// pointer the query wrote; the result stays empty when the query fails.
template <class IfX>
QIfPtr<IfX> object(SchedulerHarness& h, const QString& name)
{
    void* out = nullptr;
    QIfPtr<IfX> result;
    if (h.objectManager()->queryObject(name, IfX::IID, &out))
        result.adopt(static_cast<IfX*>(out));
    return result;
}

} // namespace

// What the fake device reports reaches the clients of its objects.
TEST(SchedulerHarnessTest, FakeDeviceReportsReachTheObjects)
{
    // No connect() here: the fake's reports reach the objects without a connected scheduler.
    SchedulerHarness h;
    FakeDevice device(h.objectManager(), "dev");
    device.setInput(3, true);
    // The mask 0x5 is expected to come back unchanged from motion().
    device.setMotion(1, 0x5);
    device.setSignal(1, true);
    const auto input = object<IfInput>(h, device.inputName(3));
    const auto video = object<IfVideoChannel>(h, FakeDevice::videoName("dev", 1));
    // ASSERT so that the checks below never dereference a missing object.
    ASSERT_TRUE(input && video);
    EXPECT_TRUE(input->isActive());
    EXPECT_TRUE(input->isAttached());
    EXPECT_EQ(video->motion(), 0x5);
    EXPECT_TRUE(video->signal());
    device.setSignal(1, false);
    EXPECT_FALSE(video->signal());
    // One output and no inputs; the test checks only the connected flag.
    device.setConnected(h.deviceManager(), true, 1, 0);
    EXPECT_TRUE(h.deviceManager()->isConnected("dev"));
    device.setConnected(h.deviceManager(), false);
    EXPECT_FALSE(h.deviceManager()->isConnected("dev"));
}
