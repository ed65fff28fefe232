/*
 * Exercises QSchedulerTask against fake events, conditions and actions that read whether they hold
 * from the shared FakeWorld map and write their begin, end, trigger and destroy calls to the
 * world's journal. Each test builds a task on the settings group "Scheduler.<task id>" under a
 * temporary base path, either adding items by hand or letting the task load them through the item
 * factory. It then flips entries of m_world.active and calls update, trigger, setEnabled or the
 * add and remove methods. Results are checked by draining the journal, by the world's alive set,
 * and by reopening the settings group after the task is gone.
 */
#include "QCoreSettingsManager.h"
#include "QSchedulerActionFactory.h"
#include "QSchedulerEventFactory.h"
#include "QSchedulerItemFactory.h"
#include "QSchedulerTask.h"
#include "SchedulerFakes.h"

#include <QDomDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace schedtest;

namespace {

// A task over real settings (a temporary folder) and a real item factory
// that makes the fake items under the type names "TestEvent",
// "TestCondition" and the action types "SchedulerOutputAction" and
// "SchedulerStartProgram".
class SchedulerTaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the temporary folder the settings manager has no base path, so the test stops
        // here.
        ASSERT_TRUE(m_dir.isValid());
        m_settingsManager.setBasePath(m_dir.path());
        m_settingsManager.setProfile("P");
        // Tasks loading from settings make their items through m_app.itemFactory, so it points at
        // the real factory registered below.
        m_app.itemFactory = &m_factory;
        // "TestEvent" and "TestCondition" both make FakeEvent; whether one acts as event or
        // condition depends only on the task list it is put in.
        m_factory.addEvent("", "TestEvent", new QSchedulerEventFactory<FakeEvent>(&m_app, "E", "e", "E", 1));
        m_factory.addEvent("", "TestCondition", new QSchedulerEventFactory<FakeEvent>(&m_app, "C", "c", "C", 2));
        // Both action type names make FakeAction, so stored ids of either type load as fakes.
        for (const char* type : {"SchedulerOutputAction", "SchedulerStartProgram"})
            m_factory.addAction("", type, new QSchedulerActionFactory<IfApp, FakeAction>(&m_app, "A", "a", "A"));
    }

    // Opens "Scheduler" and then its child id, giving the group whose path the items extend, e.g.
    // "Scheduler.task.001". An empty holder comes back when either open fails.
    QIfPtr<IfSettings> taskGroup(const QString& id = "task.001")
    {
        IfSettings* scheduler = nullptr;
        QIfPtr<IfSettings> schedulerGroup;
        if (m_settingsManager.openGlobal(QStringLiteral("Scheduler"), &scheduler))
            schedulerGroup.adopt(scheduler);
        IfSettings* task = nullptr;
        QIfPtr<IfSettings> result;
        if (schedulerGroup && schedulerGroup->openChild(id, &task))
            result.adopt(task);
        return result;
    }

    std::unique_ptr<QSchedulerTask> makeTask(const QString& id = "task.001")
    {
        // The task gets the group while the temporary holder still lives; it loads its stored
        // items at construction, as LoadsAndSavesNameFlagAndItems sees begins right after
        // makeTask.
        return std::make_unique<QSchedulerTask>(&m_app, taskGroup(id).get(), id);
    }

    template <class Item>
    Item* make(const QString& id)
    {
        // Fakes made by hand carry only the app and the id, with no settings group of their own.
        return new Item(&m_app, nullptr, nullptr, nullptr, id);
    }

    // Items whose state the test sets, added to a fresh task.
    std::unique_ptr<QSchedulerTask> taskWith(const QStringList& events, const QStringList& conditions,
                                             const QStringList& actions, const QString& taskId = "task.001")
    {
        // Each add must succeed; from then on the task owns the item, which is why resetting the
        // task shows "destroy" entries for it.
        auto task = makeTask(taskId);
        for (const QString& id : events)
            EXPECT_TRUE(task->addEvent(id, make<FakeEvent>(id)));
        for (const QString& id : conditions)
            EXPECT_TRUE(task->addCondition(id, make<FakeEvent>(id)));
        for (const QString& id : actions)
            EXPECT_TRUE(task->addAction(id, make<FakeAction>(id)));
        return task;
    }

    // Returns the journal and leaves it empty, so each check sees only the entries since the last
    // take.
    QStringList takeJournal() { return std::exchange(m_world.journal, {}); }

    QTemporaryDir m_dir;
    QCoreSettingsManager m_settingsManager;
    FakeWorld m_world;
    // Members are built in declaration order, so the scope starts after m_world exists and ends
    // before m_world is destroyed.
    FakeWorldScope m_scope{&m_world};
    FakeApp m_app;
    // Built after m_app and destroyed before it, so the factory never outlives the app it was
    // given.
    QSchedulerItemFactory m_factory{&m_app};
};

} // namespace

// Active exactly when enabled, every condition holds and at least one
// event holds.
TEST_F(SchedulerTaskTest, ActiveWhenEnabledAllConditionsAndOneEventHold)
{
    struct Case
    {
        const char* name;
        bool enabled;
        QList<bool> conditions;
        QList<bool> events;
        bool active;
    };
    // Nine cases; each has exactly one action, so an activation shows as exactly one "begin".
    const Case cases[] = {
        {"nothing", true, {}, {}, false},
        {"conditions only", true, {true, true}, {}, false},
        {"one event, no conditions", true, {}, {true}, true},
        {"event not holding", true, {}, {false}, false},
        {"one of two events", true, {}, {false, true}, true},
        {"all conditions and an event", true, {true, true}, {true, false}, true},
        {"one condition fails", true, {true, false}, {true, true}, false},
        {"disabled", false, {true}, {true}, false},
        {"disabled without conditions", false, {}, {true, true}, false},
    };
    // Each case uses its own task id (task.1, task.2, ...), so items an earlier case's task stored
    // under its group cannot load into the next one.
    int taskNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the map keeps hold states of a previous case's ids from leaking into this one.
        m_world.active.clear();
        QStringList conditions;
        QStringList events;
        for (int i = 0; i < c.conditions.size(); ++i) {
            // Ids are padded to three digits: i = 0 gives "TestCondition.001".
            conditions.append(QString("TestCondition.%1").arg(i + 1, 3, 10, QChar('0')));
            m_world.active[conditions.last()] = c.conditions[i];
        }
        for (int i = 0; i < c.events.size(); ++i) {
            events.append(QString("TestEvent.%1").arg(i + 1, 3, 10, QChar('0')));
            m_world.active[events.last()] = c.events[i];
        }
        // The task starts with only the action and is disabled before the items come. Any begin in
        // the journal must therefore come from an add re-evaluating the task, and a disabled task
        // must never begin.
        auto task = taskWith({}, {}, {"SchedulerOutputAction.001"}, QString("task.%1").arg(++taskNumber));
        task->setEnabled(c.enabled);
        for (const QString& id : conditions)
            ASSERT_TRUE(task->addCondition(id, make<FakeEvent>(id)));
        for (const QString& id : events)
            ASSERT_TRUE(task->addEvent(id, make<FakeEvent>(id)));
        EXPECT_EQ(task->isActive(), c.active);
        // One action, so an active task gives exactly one "begin" and an inactive one none.
        EXPECT_EQ(takeJournal().filter("begin").size(), c.active ? 1 : 0);
        task.reset();
        // Resetting the task must destroy every item it was given; nothing stays alive.
        EXPECT_TRUE(m_world.alive.isEmpty());
    }
}

// Begin and end run over the actions in item-id order and alternate: two
// events that hold give one begin, and the end comes when both stopped.
TEST_F(SchedulerTaskTest, BeginsAndEndsActionsInIdOrderOnlyOnChange)
{
    // The actions are added as StartProgram.001 then OutputAction.002, but begin and end run in id
    // order: "SchedulerOutputAction.002" sorts before "SchedulerStartProgram.001" because 'O' <
    // 'S'.
    auto task = taskWith({"TestEvent.001", "TestEvent.002"}, {},
                         {"SchedulerStartProgram.001", "SchedulerOutputAction.002"});
    EXPECT_FALSE(task->isActive());
    EXPECT_TRUE(takeJournal().isEmpty());

    m_world.active["TestEvent.001"] = true;
    // update re-reads the items' states; with the first event now holding, the task turns active
    // and begins each action.
    task->update(nullptr);
    EXPECT_EQ(takeJournal(), QStringList({"begin SchedulerOutputAction.002", "begin SchedulerStartProgram.001"}));
    m_world.active["TestEvent.002"] = true;
    // A second event holding while already active changes nothing, even over two updates: no
    // second begin.
    task->update(nullptr);
    task->update(nullptr);
    EXPECT_TRUE(takeJournal().isEmpty());

    m_world.active["TestEvent.001"] = false;
    // TestEvent.002 still holds, so the task stays active and nothing ends.
    task->update(nullptr);
    EXPECT_TRUE(task->isActive());
    EXPECT_TRUE(takeJournal().isEmpty());

    m_world.active["TestEvent.002"] = false;
    task->update(nullptr);
    EXPECT_FALSE(task->isActive());
    EXPECT_EQ(takeJournal(), QStringList({"end SchedulerOutputAction.002", "end SchedulerStartProgram.001"}));
    // An update on an already inactive task must not end the actions a second time.
    task->update(nullptr);
    EXPECT_TRUE(takeJournal().isEmpty());
}

TEST_F(SchedulerTaskTest, DisablingEndsAtOnceAndStopsTriggers)
{
    // The event holds before it is added, but the condition is not yet set, so the task stays
    // inactive until the update below.
    m_world.active["TestEvent.001"] = true;
    auto task = taskWith({"TestEvent.001"}, {"TestCondition.001"}, {"SchedulerOutputAction.001"});
    m_world.active["TestCondition.001"] = true;
    task->update(nullptr);
    ASSERT_TRUE(task->isActive());
    takeJournal();

    // The trigger passes its number through to each action, as "trigger <id> 5".
    task->trigger(5);
    EXPECT_EQ(takeJournal(), QStringList({"trigger SchedulerOutputAction.001 5"}));

    // Disabling ends the actions at once, without waiting for an update.
    task->setEnabled(false);
    EXPECT_FALSE(task->isActive());
    EXPECT_EQ(takeJournal(), QStringList({"end SchedulerOutputAction.001"}));
    // Neither a trigger on the disabled task nor a second disable may reach the actions.
    task->trigger(6);
    task->setEnabled(false);
    EXPECT_TRUE(takeJournal().isEmpty());

    // Triggers look at the conditions only, not at the events.
    task->setEnabled(true);
    // Re-enabling with event and condition holding begins again; that entry is dropped here.
    takeJournal();
    m_world.active["TestEvent.001"] = false;
    // The event stops, so the task ends; the end is dropped, leaving the task enabled, inactive
    // and with its condition holding.
    task->update(nullptr);
    takeJournal();
    task->trigger(7);
    EXPECT_EQ(takeJournal(), QStringList({"trigger SchedulerOutputAction.001 7"}));
    m_world.active["TestCondition.001"] = false;
    // With the condition failing, the trigger reaches no action.
    task->trigger(8);
    EXPECT_TRUE(takeJournal().isEmpty());
}

TEST_F(SchedulerTaskTest, AddAndRemoveRefuseTakenAndMissingIds)
{
    auto task = taskWith({"TestEvent.001"}, {"TestCondition.001"}, {"SchedulerOutputAction.001"});
    FakeEvent* spare = make<FakeEvent>("spare");
    FakeAction* spareAction = make<FakeAction>("spareAction");
    // An id already in its list is refused, whichever item comes with it.
    EXPECT_FALSE(task->addEvent("TestEvent.001", spare));
    EXPECT_FALSE(task->addCondition("TestCondition.001", spare));
    EXPECT_FALSE(task->addAction("SchedulerOutputAction.001", spareAction));
    // A null item is refused even for a free id.
    EXPECT_FALSE(task->addEvent("TestEvent.009", nullptr));
    EXPECT_FALSE(task->removeEvent("TestEvent.009"));
    // Each kind has its own list: the event id is unknown to the condition and action lists.
    EXPECT_FALSE(task->removeCondition("TestEvent.001"));
    EXPECT_FALSE(task->removeAction("TestEvent.001"));
    // Refused items stay the caller's, so they are destroyed by hand here.
    EXPECT_TRUE(m_world.alive.contains("spare")); // still the caller's
    spare->destroy();
    spareAction->destroy();

    EXPECT_EQ(task->findEvent("TestEvent.001")->id(), "TestEvent.001");
    EXPECT_EQ(task->findCondition("TestEvent.001"), nullptr);
    EXPECT_EQ(task->findAction("SchedulerOutputAction.001")->id(), "SchedulerOutputAction.001");

    EXPECT_TRUE(task->removeEvent("TestEvent.001"));
    EXPECT_TRUE(task->removeCondition("TestCondition.001"));
    EXPECT_EQ(task->eventIds(), QStringList());
    EXPECT_EQ(task->conditionIds(), QStringList());
    EXPECT_EQ(task->actionIds(), QStringList({"SchedulerOutputAction.001"}));
    // Only the one action is left alive; both removes destroyed their items.
    EXPECT_EQ(m_world.alive.size(), 1);
}

// An action removed from an active task is ended before it goes, so that
// nothing it switched on stays on; the others stay begun.
TEST_F(SchedulerTaskTest, RemovedActionOfActiveTaskIsEndedBeforeDestroyed)
{
    m_world.active["TestEvent.001"] = true;
    auto task = taskWith({}, {}, {"SchedulerOutputAction.001", "SchedulerOutputAction.002"});
    ASSERT_TRUE(task->addEvent("TestEvent.001", make<FakeEvent>("TestEvent.001")));
    // Adding the holding event to a task with no conditions makes it active at once.
    ASSERT_TRUE(task->isActive());
    takeJournal();

    EXPECT_TRUE(task->removeAction("SchedulerOutputAction.001"));
    // The end comes before the destroy, so the action is still alive when it is ended.
    EXPECT_EQ(takeJournal(), QStringList({"end SchedulerOutputAction.001", "destroy SchedulerOutputAction.001"}));
    EXPECT_TRUE(task->isActive());

    m_world.active["TestEvent.001"] = false;
    task->update(nullptr);
    EXPECT_EQ(takeJournal(), QStringList({"end SchedulerOutputAction.002"}));
    // The task is inactive now, so removing the action destroys it without an end.
    EXPECT_TRUE(task->removeAction("SchedulerOutputAction.002"));
    EXPECT_EQ(takeJournal(), QStringList({"destroy SchedulerOutputAction.002"}));
}

TEST_F(SchedulerTaskTest, DestructionEndsActionsThenDestroysEveryItem)
{
    m_world.active["TestEvent.001"] = true;
    auto task = taskWith({"TestEvent.001"}, {"TestCondition.001"}, {"SchedulerOutputAction.001"});
    m_world.active["TestCondition.001"] = true;
    task->update(nullptr);
    takeJournal();
    // Destruction ends the begun action first, then destroys events, conditions and actions, in
    // that order.
    task.reset();
    EXPECT_EQ(takeJournal(), QStringList({"end SchedulerOutputAction.001", "destroy TestEvent.001",
                                          "destroy TestCondition.001", "destroy SchedulerOutputAction.001"}));
    EXPECT_TRUE(m_world.alive.isEmpty());
}

// The five keys, the items made through the factory from the stored lists,
// each with its own child group; unknown types and repeated ids are left out.
TEST_F(SchedulerTaskTest, LoadsAndSavesNameFlagAndItems)
{
    {
        QIfPtr<IfSettings> group = taskGroup();
        group->setValue(QStringLiteral("name"), "Night");
        // The stored lists hold an event twice, an unknown type and an action twice; only distinct
        // ids of known types load.
        group->setValue(QStringLiteral("events"), QStringList({"TestEvent.002", "TestEvent.001", "TestEvent.002"}));
        group->setValue(QStringLiteral("conditions"), QStringList({"TestCondition.001"}));
        group->setValue(QStringLiteral("actions"),
                        QStringList({"SchedulerStartProgram.001", "Unknown.Type.001", "SchedulerOutputAction.002",
                                     "SchedulerStartProgram.001"}));
    }
    m_world.active["TestEvent.001"] = true;
    m_world.active["TestCondition.001"] = true;
    auto task = makeTask();
    EXPECT_EQ(task->id(), "task.001");
    EXPECT_EQ(task->name(), "Night");
    // No "enabled" key is stored, so the task loads enabled.
    EXPECT_TRUE(task->isEnabled()); // no stored flag
    EXPECT_TRUE(task->isActive());
    EXPECT_EQ(takeJournal(), QStringList({"begin SchedulerOutputAction.002", "begin SchedulerStartProgram.001"}));
    // 2 distinct events + 1 condition + 2 distinct known actions = 5 items made.
    EXPECT_EQ(m_world.created, 5);
    // Loaded ids come back sorted, not in stored order.
    EXPECT_EQ(task->eventIds(), QStringList({"TestEvent.001", "TestEvent.002"}));
    EXPECT_EQ(task->actionIds(), QStringList({"SchedulerOutputAction.002", "SchedulerStartProgram.001"}));
    // Each item's settings group is the task's group plus "." and the item id.
    EXPECT_EQ(m_world.groups.value("TestEvent.002"), "Scheduler.task.001.TestEvent.002");
    EXPECT_EQ(m_world.groups.value("SchedulerStartProgram.001"), "Scheduler.task.001.SchedulerStartProgram.001");

    task->setName("Day");
    task->save();
    task.reset();
    EXPECT_TRUE(m_world.alive.isEmpty());
    // No journal entry mentions "twice".
    EXPECT_FALSE(takeJournal().filter("twice").size());

    QIfPtr<IfSettings> group = taskGroup();
    EXPECT_EQ(group->value(QStringLiteral("name"), QVariant()).toString(), "Day");
    // save also writes the flag that was never stored before.
    EXPECT_TRUE(group->value(QStringLiteral("enabled"), QVariant()).toBool());
    // The lists are saved without the duplicates and the unknown type.
    EXPECT_EQ(group->value(QStringLiteral("events"), QVariant()).toStringList(),
              QStringList({"TestEvent.001", "TestEvent.002"}));
    EXPECT_EQ(group->value(QStringLiteral("actions"), QVariant()).toStringList(),
              QStringList({"SchedulerOutputAction.002", "SchedulerStartProgram.001"}));
}

TEST_F(SchedulerTaskTest, ChangesAreStoredAndRemovedItemsLoseTheirGroup)
{
    auto task = taskWith({"TestEvent.001"}, {}, {"SchedulerOutputAction.001"});
    {
        IfSettings* child = nullptr;
        QIfPtr<IfSettings> group = taskGroup();
        ASSERT_TRUE(group->openChild(QStringLiteral("TestEvent.001"), &child));
        // A value written into the event's own child group, to see whether removing the event
        // clears it.
        child->setValue(QStringLiteral("outputId"), "output.live.0.dev.1");
        child->decRef();
    }
    // The flag change is stored with no call to save, as the reopened group below shows.
    task->setEnabled(false);
    EXPECT_TRUE(task->removeEvent("TestEvent.001"));
    task.reset();

    QIfPtr<IfSettings> group = taskGroup();
    // The default passed is true, so reading false proves the flag was written.
    EXPECT_FALSE(group->value(QStringLiteral("enabled"), true).toBool());
    EXPECT_TRUE(group->value(QStringLiteral("events"), QVariant()).toStringList().isEmpty());
    EXPECT_EQ(group->value(QStringLiteral("actions"), QVariant()).toStringList(),
              QStringList({"SchedulerOutputAction.001"}));
    IfSettings* child = nullptr;
    ASSERT_TRUE(group->openChild(QStringLiteral("TestEvent.001"), &child));
    // Removing the event cleared the values of its child group.
    EXPECT_FALSE(child->value(QStringLiteral("outputId"), QVariant()).isValid());
    child->decRef();

    // A new task on the same group loads the stored flag and lists.
    auto reloaded = makeTask();
    EXPECT_FALSE(reloaded->isEnabled());
    EXPECT_EQ(reloaded->actionIds(), QStringList({"SchedulerOutputAction.001"}));
}

TEST_F(SchedulerTaskTest, WritesOneItemElementPerItemOfAKind)
{
    auto task = taskWith({"TestEvent.002", "TestEvent.001"}, {"TestCondition.001"}, {"SchedulerOutputAction.001"});
    struct Case
    {
        int kind;
        QStringList ids;
    };
    // Kind 1 writes the events in id order, 2 the conditions and 4 the actions; kinds 3 and 0
    // write nothing.
    const Case cases[] = {
        {1, {"TestEvent.001", "TestEvent.002"}},
        {2, {"TestCondition.001"}},
        {4, {"SchedulerOutputAction.001"}},
        {3, {}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QDomDocument document;
        // writeItems appends its elements as children of this node.
        QDomNode list = document.createElement("item");
        task->writeItems(c.kind, list);
        QStringList ids;
        for (QDomElement item = list.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
            EXPECT_EQ(item.tagName(), "item");
            // Each element names its item in "object" and "icon" and ends its "text" with that id.
            EXPECT_EQ(item.attribute("icon"), item.attribute("object"));
            EXPECT_TRUE(item.attribute("text").endsWith(item.attribute("object")));
            // Only actions start their text with "action "; conditions use "event " like events.
            EXPECT_TRUE(item.attribute("text").startsWith(c.kind == 4 ? "action " : "event "));
            ids.append(item.attribute("object"));
        }
        EXPECT_EQ(ids, c.ids);
    }
}
