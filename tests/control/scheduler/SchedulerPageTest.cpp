// The scheduler page and the time-table dialog against the real core's
// scheduler: tasks, new task ids, an item dropped and configured, and
// failures of the item dialog's commands.
#include "IfSchedulerItemCommands.h"
#include "IfSchedulerTaskCommands.h"
#include "ModalDriver.h"
#include "QSchedulerConfigView.h"
#include "QSchedulerTimeTableEventConfigView.h"
#include "QSetTaskItemDialog.h"
#include "QTimeTableWidget.h"
#include "QXmlTreeWidget.h"
#include "SchedulerFixture.h"
#include "SchedulerItemConfigInterface.h"
#include "TestKov.h"
#include "TimeTablePoints.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using synctest::BoxAnswerer;

namespace {

// Monday to Wednesday, 08:00 to 10:15.
QBitArray officeHours()
{
    // The bit of day d and quarter q sits at d * Quarters + q. The loops set quarters 32 to 40
    // inclusive on days 0 to 2, which is nine quarters a day and 27 bits in all. Quarter 40 is the
    // one that carries the range on to 10:15.
    QBitArray week(QTimeTableWidget::Cells);
    for (int d = 0; d <= 2; ++d)
        for (int q = 32; q <= 40; ++q)
            week.setBit(d * QTimeTableWidget::Quarters + q);
    return week;
}

// Copies a stored week into a QBitArray of the same length, so it can be compared with
// officeHours(). QBitArray equality also compares sizes, so a week whose length differs from
// QTimeTableWidget::Cells fails the check.
QBitArray bits(const QSchedulerWeek& week)
{
    QBitArray result(int(week.size()));
    for (size_t i = 0; i < week.size(); ++i)
        result.setBit(int(i), week[i]);
    return result;
}

void click(QWidget* page, const char* button)
{
    // The button is found by object name among the page's children.
    QTest::mouseClick(page->findChild<QToolButton*>(QLatin1String(button)), Qt::LeftButton);
}

} // namespace

// rows() gives each page row as "name|state text" and tasks() gives the scheduler's own view as
// "id|name|on/off". Each step checks both, so the page and the scheduler must agree after every
// action.
TEST_F(SchedulerTest, TasksAreAddedEditedAndRemovedInTheScheduler)
{
    std::unique_ptr<QSchedulerConfigView> page = openPage();
    ASSERT_TRUE(page);
    EXPECT_TRUE(rows(page.get()).isEmpty());

    {
        // No row to add an item to: the box, and nothing sent.
        BoxAnswerer boxes({QMessageBox::Ok});
        dropOn(page.get(), "eventsWidget", QStringLiteral("TimeTableEvent"));
        ASSERT_EQ(1, boxes.boxes.size());
        EXPECT_EQ("No item selected!", boxes.boxes[0].title);
        EXPECT_EQ("Event cannot be assigned if no task item was selected!", boxes.boxes[0].text);
        EXPECT_TRUE(tasks().isEmpty());
    }

    // The page gives the first task id task.001, and the disabled flag shows as "task disabled" on
    // the page and "off" in the scheduler.
    addTask(page.get(), QStringLiteral("Night gate"), false);
    EXPECT_EQ(QStringList{"Night gate|task disabled"}, rows(page.get()));
    EXPECT_EQ(QStringList{"task.001|Night gate|off"}, tasks());

    {
        // A double click edits the row's task.
        ModalDriver<QSetTaskItemDialog> driver([](QSetTaskItemDialog* dialog) {
            EXPECT_EQ("Night gate", dialog->name());
            EXPECT_FALSE(dialog->isTaskEnabled());
            dialog->setName(QStringLiteral("Night gate 2"));
            dialog->setTaskEnabled(true);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
        });
        // The third argument makes this a double click on row 0, and the driver counts the
        // QSetTaskItemDialog it answered.
        clickCell(page.get(), 0, true);
        EXPECT_EQ(1, driver.seen);
    }
    EXPECT_EQ(QStringList{"Night gate 2|task enabled"}, rows(page.get()));
    // Besides the row, the page's taskName field follows the edited task.
    EXPECT_EQ("Night gate 2", page->findChild<QLineEdit*>(QStringLiteral("taskName"))->text());
    EXPECT_EQ(QStringList{"task.001|Night gate 2|on"}, tasks());

    addTask(page.get(), QStringLiteral("Spare"), false);
    EXPECT_EQ(QStringList({"task.001|Night gate 2|on", "task.002|Spare|off"}), tasks());
    // Selects the second row so the remove button acts on Spare.
    clickCell(page.get(), 1);
    {
        BoxAnswerer boxes({QMessageBox::No});
        click(page.get(), "removeTaskButton");
        ASSERT_EQ(1, boxes.boxes.size());
        EXPECT_EQ("Remove task", boxes.boxes[0].title);
        EXPECT_EQ("Are you sure you want to remove task: Spare?", boxes.boxes[0].text);
    }
    // Answering No must leave both tasks in place.
    EXPECT_EQ(2, tasks().size());
    {
        BoxAnswerer boxes({QMessageBox::Yes});
        click(page.get(), "removeTaskButton");
        EXPECT_EQ(1, boxes.boxes.size());
    }
    EXPECT_EQ(QStringList{"Night gate 2|task enabled"}, rows(page.get()));
    EXPECT_EQ(QStringList{"task.001|Night gate 2|on"}, tasks());

    // The page is destroyed before the connection ends, and only then is the scheduler file read.
    page.reset();
    std::unique_ptr<QSettings> file = disconnectAndReadFile();
    EXPECT_EQ(QStringList{"task.001"}, file->value("Scheduler/tasks").toStringList());
    EXPECT_EQ("Night gate 2", file->value("Scheduler.task.001/name").toString());
    EXPECT_TRUE(file->value("Scheduler.task.001/enabled").toBool());
    // The removed task leaves no group behind in the file, only its absence from Scheduler/tasks.
    EXPECT_FALSE(file->childGroups().contains("Scheduler.task.002"));
}

// For each case, `made` are ids created directly in the scheduler and `added` are adds through the
// page's button. The last case starts from the largest signed 64-bit value, which cannot be
// counted on from, so numbering restarts at task.001.
TEST_F(SchedulerTest, NewTaskIdsNeverTakeAnExistingOne)
{
    struct Case
    {
        const char* name;
        QStringList made;
        // The id each add should create; empty where the scheduler refuses it.
        QStringList added;
    };
    const Case cases[] = {
        {"an empty list starts at one", {}, {"task.001"}},
        {"the greatest number counts, not the rows", {"task.001", "task.002", "task.007"}, {"task.008"}},
        {"numbers past 999 count by value", {"task.999", "task.1000"}, {"task.1001"}},
        {"a refused id still uses up its number", {"task.007", "task.008.x"}, {"", "task.009"}},
        {"a number too great to count on from is passed over", {"task.9223372036854775807"}, {"task.001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty scheduler so earlier cases' ids cannot change the next
        // number.
        ASSERT_TRUE(deleteAllTasks());
        QStringList expected;
        for (const QString& id : c.made) {
            ASSERT_TRUE(makeTask(id, "made " + id, false));
            expected << id + "|made " + id + "|off";
        }
        std::unique_ptr<QSchedulerConfigView> page = openPage();
        ASSERT_TRUE(page);
        int n = 0;
        for (const QString& id : c.added) {
            // Names the adds "new 1", "new 2", … in order, so each expected row can be matched to
            // its add.
            const QString name = QStringLiteral("new %1").arg(++n);
            BoxAnswerer boxes({QMessageBox::Ok});
            addTask(page.get(), name, false);
            // A refused add shows one box, and no row is expected for it. In the refused-id case
            // the following add still gets task.009, after the refused one.
            if (id.isEmpty()) {
                ASSERT_EQ(1, boxes.boxes.size());
                EXPECT_EQ("Unable to apply changes!", boxes.boxes[0].text);
                continue;
            }
            EXPECT_TRUE(boxes.boxes.isEmpty());
            expected << id + "|" + name + "|off";
        }
        // Both lists are sorted because only the set of tasks is checked, not the order tasks()
        // returns them in.
        std::sort(expected.begin(), expected.end());
        QStringList listed = tasks();
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(expected, listed);
    }
}

TEST_F(SchedulerTest, DroppedTimeTableIsConfiguredInItsDialog)
{
    // The task starts enabled, so the first drop must ask about disabling it.
    ASSERT_TRUE(makeTask("task.001", "Gate", true));
    std::unique_ptr<QSchedulerConfigView> page = openPage();
    ASSERT_TRUE(page);
    clickCell(page.get(), 0);
    // Tab 1 holds the event lists. The TimeTableEvent factory has to be offered in itemsWidget for
    // the drops below to name it.
    page->findChild<QTabWidget*>(QStringLiteral("tabWidget"))->setCurrentIndex(1);
    EXPECT_EQ("Available events :", page->findChild<QLabel*>(QStringLiteral("itemLabel"))->text());
    EXPECT_NE(nullptr, page->findChild<QXmlTreeWidget*>(QStringLiteral("itemsWidget"))->itemByObject("TimeTableEvent"));

    {
        // Left enabled: nothing is added.
        BoxAnswerer boxes({QMessageBox::No});
        dropOn(page.get(), "eventsWidget", QStringLiteral("TimeTableEvent"));
        ASSERT_EQ(1, boxes.boxes.size());
        EXPECT_EQ("Task is not disabled!", boxes.boxes[0].title);
        EXPECT_EQ("Task can be modified only when it is disabled!\nDo you want to diasble task?",
                  boxes.boxes[0].text);
    }
    // After No, the task stays on and holds no event.
    EXPECT_EQ(QStringList{"task.001|Gate|on"}, tasks());
    EXPECT_TRUE(eventIds("task.001").isEmpty());

    // `dialogs` counts how many time-table dialogs the driver answered. The first draws and
    // accepts; any later one is cancelled.
    int dialogs = 0;
    ModalDriver<QSchedulerTimeTableEventConfigView> driver([&](QSchedulerTimeTableEventConfigView* dialog) {
        ++dialogs;
        auto* table = dialog->findChild<QTimeTableWidget*>(QStringLiteral("drawWidget"));
        if (dialogs > 1) {
            QTest::mousePress(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
            return;
        }
        // Ctrl reaches the table before any click on it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == table; }, 5000));
        // Press at Mon0800, a move event sent with LeftButton held so the table sees a drag, and
        // release at Wed1000. Together they select the same block officeHours() builds.
        QTest::mousePress(table, Qt::LeftButton, Qt::NoModifier, Mon0800);
        QMouseEvent move(QEvent::MouseMove, Wed1000, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(table, &move);
        QTest::mouseRelease(table, Qt::LeftButton, Qt::NoModifier, Wed1000);
        dialog->findChild<QLineEdit*>(QStringLiteral("titleEdit"))->setText(QStringLiteral("Office hours"));
        QTest::mousePress(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    });
    {
        BoxAnswerer boxes({QMessageBox::Yes});
        dropOn(page.get(), "eventsWidget", QStringLiteral("TimeTableEvent"));
        EXPECT_EQ(1, boxes.boxes.size());
    }
    // With Yes, one drop disables the task, adds the item and opens its dialog once.
    EXPECT_EQ(1, dialogs);
    EXPECT_EQ(QStringList{"Gate|task disabled"}, rows(page.get()));
    EXPECT_EQ(QStringList{"task.001|Gate|off"}, tasks());
    const QStringList ids = eventIds("task.001");
    ASSERT_EQ(1, ids.size());
    const QString first = ids[0];
    auto* events = page->findChild<QXmlTreeWidget*>(QStringLiteral("eventsWidget"));
    EXPECT_NE(nullptr, events->itemByObject(first));

    QGetTimeTableRes stored;
    ASSERT_TRUE(send<IfGetTimeTable>("GetTimeTable",
                                     [&](QGetTimeTableReq& request) {
                                         request.taskId = "task.001";
                                         request.eventId = first;
                                     },
                                     &stored));
    EXPECT_EQ("Office hours", stored.title);
    // The drawn block and the title reach the scheduler's stored item, not just the widget.
    EXPECT_EQ(officeHours(), bits(stored.week));

    // A second one, its dialog cancelled, then removed.
    dropOn(page.get(), "eventsWidget", QStringLiteral("TimeTableEvent"));
    // The cancelled dialog still leaves its item in the task, so there are two ids. The new one is
    // found by removing the first.
    EXPECT_EQ(2, dialogs);
    QStringList both = eventIds("task.001");
    ASSERT_EQ(2, both.size());
    both.removeAll(first);
    const QString second = both.value(0);
    ASSERT_TRUE(events->setCurrentObject(second));
    {
        BoxAnswerer boxes({QMessageBox::Yes});
        click(page.get(), "removeEventButton");
        ASSERT_EQ(1, boxes.boxes.size());
        EXPECT_EQ("Remove event", boxes.boxes[0].title);
        EXPECT_EQ("Are you sure you want to remove selected event?", boxes.boxes[0].text);
    }
    // Removal deletes only the selected item; the first keeps its id and its tree entry.
    EXPECT_EQ(QStringList{first}, eventIds("task.001"));
    EXPECT_EQ(nullptr, events->itemByObject(second));
    EXPECT_NE(nullptr, events->itemByObject(first));

    page.reset();
    std::unique_ptr<QSettings> file = disconnectAndReadFile();
    // The file keeps the week under the item's group. The removed item has no group left.
    EXPECT_EQ(officeHours(), file->value("Scheduler.task.001." + first + "/week").toBitArray());
    EXPECT_FALSE(file->childGroups().contains("Scheduler.task.001." + second));
}

TEST_F(SchedulerTest, ItemDialogFailuresLoseNothing)
{
    ASSERT_TRUE(makeTask("task.001", "Gate", false));
    // Builds the dialog as the page would but does not call loadConfig, so each part below
    // controls when the load, and any warning it raises, happens.
    auto open = [this](const QString& itemId) {
        std::unique_ptr<QWidget> view(m_views.createView(nullptr, "TimeTableEventConfig", nullptr, nullptr, {}));
        auto* item = qobject_cast<SchedulerItemConfigInterface*>(view.get());
        EXPECT_NE(nullptr, item);
        if (item) {
            item->setTaskId("task.001");
            item->setItemId(itemId);
            item->setObjectId("scheduler.kov");
        }
        return std::unique_ptr<QSchedulerTimeTableEventConfigView>(
            qobject_cast<QSchedulerTimeTableEventConfigView*>(view.release()));
    };

    // An item the task does not hold: the warning at once, an empty dialog
    // whose Ok cannot overwrite anything, and Cancel sends nothing.
    std::unique_ptr<QSchedulerTimeTableEventConfigView> missing = open("TimeTableEvent.009");
    ASSERT_TRUE(missing);
    {
        BoxAnswerer boxes({QMessageBox::Ok});
        // Loading an item the task lacks warns at once, during loadConfig itself.
        missing->loadConfig();
        ASSERT_EQ(1, boxes.boxes.size());
        EXPECT_EQ("Warning!", boxes.boxes[0].title);
        EXPECT_EQ("Unable to apply changes!", boxes.boxes[0].text);
    }
    EXPECT_TRUE(missing->findChild<QLineEdit*>("titleEdit")->text().isEmpty());
    EXPECT_EQ(0, missing->findChild<QTimeTableWidget*>("drawWidget")->week().count(true));
    // Ok stays disabled, so the empty title and week cannot be saved over anything.
    EXPECT_FALSE(missing->findChild<QPushButton*>("okButton")->isEnabled());
    missing->show();
    QTest::mousePress(missing->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    EXPECT_EQ(QDialog::Rejected, missing->result());
    EXPECT_FALSE(missing->isVisible());
    // Cancel adds nothing to the task.
    EXPECT_TRUE(eventIds("task.001").isEmpty());

    // A Set that fails (the item went meanwhile) warns and still closes.
    QAddEventRes added;
    ASSERT_TRUE(send<IfAddEvent>("AddEvent",
                                 [](QAddEventReq& request) {
                                     request.taskId = "task.001";
                                     request.factoryId = "TimeTableEvent";
                                 },
                                 &added));
    std::unique_ptr<QSchedulerTimeTableEventConfigView> gone = open(added.eventId);
    ASSERT_TRUE(gone);
    // This item exists at load time, so Ok is enabled. It is deleted afterwards, which makes the
    // later Set fail.
    gone->loadConfig();
    EXPECT_TRUE(gone->findChild<QPushButton*>("okButton")->isEnabled());
    ASSERT_TRUE(send<IfDelEvent>("DelEvent", [&](QDelEventReq& request) {
        request.taskId = "task.001";
        request.eventId = added.eventId;
    }));
    gone->show();
    {
        BoxAnswerer boxes({QMessageBox::Ok});
        QTest::mousePress(gone->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        ASSERT_EQ(1, boxes.boxes.size());
        EXPECT_EQ("Unable to apply changes!", boxes.boxes[0].text);
    }
    // A failed Set warns but still accepts and hides the dialog, like a successful one.
    EXPECT_EQ(QDialog::Accepted, gone->result());
    EXPECT_FALSE(gone->isVisible());

    missing.reset();
    gone.reset();
    std::unique_ptr<QSettings> file = disconnectAndReadFile();
    EXPECT_EQ(QStringList{"task.001"}, file->value("Scheduler/tasks").toStringList());
    // Neither dialog left an item group for task.001 in the file.
    for (const QString& group : file->childGroups())
        EXPECT_FALSE(group.startsWith("Scheduler.task.001.")) << group.toStdString();
}

// Before a load found the scheduler object, Ok sends nothing, warns as a
// failed command does and closes the dialog.
TEST(SchedulerItemDialogTest, OkWithoutSchedulerSendsNothing)
{
    TestKov kov;
    // Built directly, with no task, item or object id set and no loadConfig, so the dialog has no
    // scheduler to send to.
    QSchedulerTimeTableEventConfigView dialog(&kov, "TimeTableEventConfig", nullptr, nullptr, {}, nullptr);
    dialog.show();
    BoxAnswerer boxes({QMessageBox::Ok});
    QTest::mousePress(dialog.findChild<QPushButton*>("okButton"), Qt::LeftButton);
    ASSERT_EQ(1, boxes.boxes.size());
    EXPECT_EQ("Unable to apply changes!", boxes.boxes[0].text);
    // Even without a scheduler, Ok warns once and accepts.
    EXPECT_EQ(QDialog::Accepted, dialog.result());
}
