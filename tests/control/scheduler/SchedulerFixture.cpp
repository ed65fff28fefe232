/*
 * Implements the scheduler fixture's helpers. Set-up registers the views, runs the subclass hook
 * `beforeConnect`, connects profile 1, binds the GUI actions' layouts when they were registered,
 * and waits for `scheduler.kov` to attach. Core-side helpers build commands through `send` and
 * turn the responses into plain string lists. Page helpers drive the config view with simulated
 * clicks, drag-and-drop events and a modal-dialog driver. Tear-down and `disconnectAndReadFile`
 * both depend on the manager reaching the Disconnected state, which is when the profile's
 * Scheduler.ini is written.
 */
#include "SchedulerFixture.h"

#include "ConnectionState.h"
#include "IfSchedulerItemFactory.h"
#include "IfSchedulerTaskCommands.h"
#include "KovRegistrations.h"
#include "ModalDriver.h"
#include "QSchedulerConfigView.h"
#include "QSchedulerGuiActions.h"
#include "QSetTaskItemDialog.h"
#include "QXmlTreeWidget.h"

#include <QCheckBox>
#include <QDomDocument>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

// These are defaulted here rather than in the header, which only forward-declares
// QSchedulerGuiActions; destroying the unique_ptr member needs the complete type.
SchedulerTest::SchedulerTest() = default;
SchedulerTest::~SchedulerTest() = default;

void SchedulerTest::TearDown()
{
    // `m_manager` may be null when set-up failed before connecting, so disconnecting is attempted
    // only on a live connection.
    if (m_manager && m_manager->isConnected())
        disconnectAndReadFile();
    OvraTest::TearDown();
}

void SchedulerTest::registerGuiActions()
{
    // This must run from `beforeConnect`: SetUp binds the layouts after connecting, and only when
    // `m_guiActions` exists.
    m_guiActions = std::make_unique<QSchedulerGuiActions>(&m_kov);
    m_guiActions->registerWith(m_core.app()->schedulerItemFactory());
}

QString SchedulerTest::addItem(const char* type, bool action)
{
    // Both branches target task.001, so that task must exist first. When the command fails, the
    // failure is recorded and the id of the untouched response is returned.
    if (action) {
        QAddActionRes added;
        EXPECT_TRUE(send<IfAddAction>("AddAction",
                                      [&](QAddActionReq& request) {
                                          request.taskId = "task.001";
                                          request.factoryId = type;
                                      },
                                      &added));
        return added.actionId;
    }
    QAddEventRes added;
    EXPECT_TRUE(send<IfAddEvent>("AddEvent",
                                 [&](QAddEventReq& request) {
                                     request.taskId = "task.001";
                                     request.factoryId = type;
                                 },
                                 &added));
    return added.eventId;
}

void SchedulerTest::SetUp()
{
    OvraTest::SetUp();
    // ASSERTs inside the base set-up or `connectProfile` leave only those calls, so set-up checks
    // for a fatal failure and stops itself.
    if (HasFatalFailure())
        return;
    registerViews(&m_kov);
    beforeConnect();
    connectProfile(1);
    if (HasFatalFailure())
        return;
    // The profile's layout manager came with the connection.
    if (m_guiActions)
        m_guiActions->bindLayouts();
    // Tests send commands only once the scheduler object is attached.
    ASSERT_TRUE(waitAttached(QStringLiteral("scheduler.kov")));
}

QStringList SchedulerTest::tasks()
{
    QSchedulerTasksRes response;
    EXPECT_TRUE(send<IfGetSchedulerTasks>("GetSchedulerTasks", [](QSchedulerTasksReq&) {}, &response));
    QStringList lines;
    for (const QTaskItem& task : response.taskList)
        lines << QStringLiteral("%1|%2|%3").arg(task.id, task.name, task.status ? QStringLiteral("on") : QStringLiteral("off"));
    return lines;
}

bool SchedulerTest::makeTask(const QString& id, const QString& name, bool enabled)
{
    return send<IfSetTaskItem>("SetTaskItem", [&](QSetTaskItemReq& request) {
        request.info.id = id;
        request.info.name = name;
        request.info.status = enabled;
    });
}

bool SchedulerTest::deleteAllTasks()
{
    // The id is the first '|' section of each line. The loop stops at the first failed delete, and
    // success also requires a fresh list to be empty.
    for (const QString& line : tasks()) {
        const QString id = line.section('|', 0, 0);
        if (!send<IfDelTaskItem>("DelTaskItem", [&](QDelTaskItemReq& request) { request.id = id; }))
            return false;
    }
    return tasks().isEmpty();
}

QStringList SchedulerTest::eventIds(const QString& taskId)
{
    QGetTaskItemRes response;
    EXPECT_TRUE(
        send<IfGetTaskItem>("GetTaskItem", [&](QGetTaskItemReq& request) { request.id = taskId; }, &response));
    QDomDocument document;
    // The parse result is not checked; events that do not parse yield no items and so an empty
    // list.
    document.setContent(response.events);
    QStringList ids;
    // Every item with an id, at any depth.
    const QDomNodeList items = document.elementsByTagName(QStringLiteral("item"));
    for (int i = 0; i < items.size(); ++i) {
        const QString object = items.at(i).toElement().attribute(QStringLiteral("object"));
        // Items without an object attribute are skipped.
        if (!object.isEmpty())
            ids << object;
    }
    return ids;
}

std::unique_ptr<QSchedulerConfigView> SchedulerTest::openPage()
{
    // The view is made by its registered id with no parent. On a failed cast the widget is deleted
    // here and null is returned; otherwise the caller owns the page.
    QWidget* view = m_views.createView(nullptr, QStringLiteral("SchedulerConfigView.scheduler.kov"), nullptr, nullptr, {});
    auto* page = qobject_cast<QSchedulerConfigView*>(view);
    EXPECT_NE(nullptr, page);
    if (!page) {
        delete view;
        return nullptr;
    }
    page->show();
    // The test waits for exposure so that later clicks at cell rectangles land on a shown widget.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page));
    return std::unique_ptr<QSchedulerConfigView>(page);
}

QStringList SchedulerTest::rows(QSchedulerConfigView* page)
{
    auto* table = page->findChild<QTableWidget*>(QStringLiteral("taskWidget"));
    QStringList lines;
    for (int row = 0; row < table->rowCount(); ++row)
        lines << table->item(row, 0)->text() + QLatin1Char('|') + table->item(row, 1)->text();
    return lines;
}

void SchedulerTest::addTask(QSchedulerConfigView* page, const QString& name, bool enabled)
{
    // The driver answers the dialog that the add button opens; `seen` counts the dialogs it
    // handled, and exactly one is expected.
    ModalDriver<QSetTaskItemDialog> driver([&](QSetTaskItemDialog* dialog) {
        // A new task's dialog opens empty and disabled.
        EXPECT_TRUE(dialog->name().isEmpty());
        EXPECT_FALSE(dialog->isTaskEnabled());
        dialog->findChild<QLineEdit*>(QStringLiteral("lineEdit"))->setText(name);
        dialog->findChild<QCheckBox*>(QStringLiteral("checkBox"))->setChecked(enabled);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    });
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("addTaskButton")), Qt::LeftButton);
    EXPECT_EQ(1, driver.seen);
}

void SchedulerTest::clickCell(QSchedulerConfigView* page, int row, bool twice)
{
    auto* table = page->findChild<QTableWidget*>(QStringLiteral("taskWidget"));
    // The click goes to the centre of the row's column-0 cell in viewport coordinates; `twice`
    // adds a double-click after that single click.
    const QPoint at = table->visualRect(table->model()->index(row, 0)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    if (twice)
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void SchedulerTest::dropOn(QSchedulerConfigView* page, const char* tree, const QString& type)
{
    QWidget* viewport = page->findChild<QXmlTreeWidget*>(QLatin1String(tree))->viewport();
    QMimeData data;
    data.setText(type);
    const QPoint at(10, 10);
    // Enter, move and drop are sent synchronously at the same point and in that order, so a tree
    // that accepts only after enter and move still receives the drop; the type travels as text
    // MIME data.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
}

std::unique_ptr<QSettings> SchedulerTest::disconnectAndReadFile()
{
    m_manager->disconnect();
    // The file is only read after the manager reports Disconnected, within `synctest::kTimeoutMs`,
    // because core writes it on disconnect; the caller owns the returned settings.
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_manager->state() == int(ConnectionState::Disconnected); },
                                synctest::kTimeoutMs));
    return std::make_unique<QSettings>(coreFolder(QStringLiteral("default")) + QStringLiteral("/Scheduler.ini"),
                                       QSettings::IniFormat);
}
