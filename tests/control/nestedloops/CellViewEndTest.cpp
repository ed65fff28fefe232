// A view in a grid cell runs a dialog, a question or a drag of its own when
// the grid is rebuilt (the window's layout switched, a layout group moving
// on, another cell changed, the recording server stopping where a scheduler
// task shows another layout once the server has no connection): the loop
// ends, the view goes only once it has returned, and the grid shows its new
// layout meanwhile. Dialogs about the connection close when it ends. A
// deletion that skips this way fails the test that reaches it (the sanitizer
// build would report a view deleted under its own loop).
#include "ControlOnSim.h"

#include "ActionManagerInterface.h"
#include "CoreObject.h"
#include "IfObjectProxy.h"
#include "IfSchedulerGuiCommands.h"
#include "IfSchedulerItemCommands.h"
#include "IfSchedulerTaskCommands.h"
#include "ModalDriver.h"
#include "QAdminManager.h"
#include "QConnectionManager.h"
#include "QGridLayoutManager.h"
#include "QGridLayoutSettings.h"
#include "QGridLayoutView.h"
#include "QGridLayoutViewProxy.h"
#include "QKov.h"
#include "QToolAreaView.h"
#include "QToolboxAddServerDialog.h"
#include "QViewManager.h"
#include "QWindowManager.h"
#include "QWindowState.h"
#include "SchedulerCommand.h"
#include "TestWait.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest-spi.h>

#include <functional>

namespace {

class CellViewEnd;

// What rebuilds the grid while the cell's view runs its loop.
enum class Rebuild { LayoutSwitched, GroupMovesOn, AnotherCellChanges, ServerStops };

struct CellRow
{
    // The view placed in the first cell.
    const char* view;
    bool admin;
    Rebuild rebuild;
    // Starts the view's loop; `inside` is posted to run within it. Returns
    // when the loop has ended.
    std::function<void(CellViewEnd&, QWidget* view, const std::function<void()>& inside)> run;
};

class CellViewEnd : public ControlOnSim
{
public:
    // Connects and shows a layout of 2x2 areas whose first area holds the
    // view; with `group`, the layout is the first of a group whose second
    // layout is another one of 3x3 areas. The view once it shows, else null.
    QWidget* showTheCellView(const char* view, bool group);
    void runRow(const CellRow& row);

    QWidget* cellView() const
    {
        QGridLayoutViewProxy* proxy = grid() ? grid()->proxy(0) : nullptr;
        return proxy ? proxy->widget() : nullptr;
    }

    // A task of core's scheduler that shows the other layout in the window
    // as soon as the recording server has no connection; made once the
    // server is connected, so that it does not begin at once.
    bool showTheOtherLayoutWhenTheServerIsAway();

    QString m_cells;
    QString m_other;
};

QWidget* CellViewEnd::showTheCellView(const char* view, bool group)
{
    QConnectionManager* connection = m_kov->connection();
    // Each step that fails says so: the caller only sees that no view shows.
    if (!connection->connect(QString(), "Here", QString(), 0, "op", "pw")
        || !KOV_WAIT_FOR(connection->isConnected(), 10000)) {
        ADD_FAILURE() << "not connected, state " << connection->state();
        return nullptr;
    }
    QGridLayoutManager* layouts = m_kov->layouts();
    const QString parent = group ? layouts->addGroup("cycle", "Cycle", "") : QString();
    // Each shows long enough that only the test moves the group on.
    m_cells = layouts->addLayout("cells", "layout.grid2x2c4", "Cells", 600, parent);
    m_other = layouts->addLayout("other", "layout.grid3x3c9", "Other", 600, parent);
    if (m_cells.isEmpty() || m_other.isEmpty() || (group && parent.isEmpty())) {
        ADD_FAILURE() << "the layouts were refused: " << layouts->lastRefusal().toStdString();
        return nullptr;
    }
    layouts->layout(m_cells)->setView(0, view);
    m_kov->windows()->windowState("window1")->setView(group ? parent : m_cells);
    QWidget* shown = nullptr;
    if (!KOV_WAIT_FOR((shown = cellView()) && shown->isVisible() && grid()->isVisible(), 10000)) {
        ADD_FAILURE() << "the cell view did not show: view " << (shown ? "made" : "not made") << ", grid "
                      << (grid() ? (grid()->isVisible() ? "shown" : "hidden") : "not made");
        return nullptr;
    }
    return shown;
}

bool CellViewEnd::showTheOtherLayoutWhenTheServerIsAway()
{
    const QString task = QStringLiteral("task.001");
    {
        const QIfPtr<IfObjectProxy> server = queryCoreObject<IfObjectProxy>(m_kov->app(), QStringLiteral("ovra.001"));
        if (!server || !KOV_WAIT_FOR(server->isAttached(), 10000))
            return false;
    }
    const auto setTask = [&](bool enabled) {
        return sendSchedulerCommand<IfSetTaskItem>(m_kov->app(), "SetTaskItem", [&](QSetTaskItemReq& request) {
            request.info.id = task;
            request.info.name = QStringLiteral("Server away");
            request.info.status = enabled;
        });
    };
    QAddEventRes event;
    QAddActionRes action;
    return setTask(false)
        && sendSchedulerCommand<IfAddEvent>(m_kov->app(), "AddEvent",
                                       [&](QAddEventReq& request) {
                                           request.taskId = task;
                                           request.factoryId = QStringLiteral("NoDeviceEvent");
                                       },
                                       &event)
        && sendSchedulerCommand<IfSetNoDeviceEvent>(m_kov->app(), "SetNoDeviceEvent",
                                               [&](QSetNoDeviceEventReq& request) {
                                                   request.taskId = task;
                                                   request.eventId = event.eventId;
                                                   request.device = QStringLiteral("ovra.001");
                                                   request.activationTime = 0;
                                               })
        && sendSchedulerCommand<IfAddAction>(m_kov->app(), "AddAction",
                                        [&](QAddActionReq& request) {
                                            request.taskId = task;
                                            request.factoryId = QStringLiteral("SchedulerLayoutAction");
                                        },
                                        &action)
        && sendSchedulerCommand<IfSetLayoutAction>(m_kov->app(), "SetLayoutAction",
                                              [&](QSetLayoutActionReq& request) {
                                                  request.taskId = task;
                                                  request.actionId = action.actionId;
                                                  request.monitor = QStringLiteral("window1");
                                                  request.layout = m_other;
                                              })
        && setTask(true);
}

void CellViewEnd::runRow(const CellRow& row)
{
    QPointer<QWidget> view = showTheCellView(row.view, row.rebuild == Rebuild::GroupMovesOn);
    ASSERT_FALSE(view.isNull());
    if (row.admin) {
        ASSERT_TRUE(m_kov->admin()->logIn(QString()));
    }
    if (row.rebuild == Rebuild::ServerStops) {
        ASSERT_TRUE(showTheOtherLayoutWhenTheServerIsAway());
    }
    QPointer<QGridLayoutView> shownGrid = grid();
    QPointer<QGridLayoutViewProxy> oldProxy = grid()->proxy(0);

    const int outerLevel = QThread::currentThread()->loopLevel();
    bool ranInside = false;
    bool returned = false;
    bool goneInside = false;
    bool newLayoutInside = false;
    bool oldViewHiddenInside = false;
    QObject watch;
    QObject::connect(view, &QObject::destroyed, &watch, [&] { goneInside = !returned; });
    LoopRescue rescue(m_host.get());
    row.run(*this, view, [&] {
        ranInside = QThread::currentThread()->loopLevel() > outerLevel;
        rescue.start();
        switch (row.rebuild) {
        case Rebuild::LayoutSwitched:
            // As the scheduler's show-layout action does it.
            m_kov->windows()->windowState("window1")->setView(m_other);
            break;
        case Rebuild::GroupMovesOn:
            // What the group's timer calls once the layout's time is up.
            QMetaObject::invokeMethod(grid(), "nextLayout");
            break;
        case Rebuild::AnotherCellChanges:
            // The same layout shown in another window, changed there.
            m_kov->layouts()->layout(m_cells)->setView(3, QString());
            break;
        case Rebuild::ServerStops:
            EXPECT_EQ(cellView(), view.data()) << "the task began before the server stopped";
            // The control stays connected; the task shows the other layout.
            m_home.sim().stop();
            break;
        }
        // The grid shows its new layout while the old view still waits.
        if (row.rebuild == Rebuild::AnotherCellChanges) {
            newLayoutInside = KOV_WAIT_FOR(grid() == shownGrid && grid()->proxy(0) && grid()->proxy(0) != oldProxy
                                               && cellView() && cellView()->isVisible(),
                                           15000);
        } else {
            newLayoutInside = KOV_WAIT_FOR(grid() == shownGrid && grid()->currentView() != m_cells
                                               && grid()->gridLayoutSettings() == m_kov->layouts()->layout(m_other)
                                               && grid()->areaRects().size() == 9,
                                           15000);
        }
        oldViewHiddenInside = !view || !view->isVisible();
    });
    returned = true;
    rescue.stop();
    EXPECT_TRUE(ranInside) << "the grid was rebuilt inside the loop";
    EXPECT_FALSE(rescue.needed) << "the loop ended with the rebuild";
    EXPECT_FALSE(goneInside) << "the view went under its own loop";
    EXPECT_TRUE(newLayoutInside) << "the grid showed its new layout at once";
    EXPECT_TRUE(oldViewHiddenInside) << "the old view was hidden at once";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_SOON(view.isNull(), 10000);
    EXPECT_FALSE(shownGrid.isNull());
}

// The e-map's background file dialog.
void emapFileDialog(CellViewEnd&, QWidget* view, const std::function<void()>& inside)
{
    ModalDriver<QFileDialog> dialog([&](QFileDialog*) { inside(); });
    QMetaObject::invokeMethod(view, "setBackground");
    EXPECT_EQ(dialog.seen, 1);
}

TEST_F(CellViewEnd, EmapFileDialogWhenTheLayoutSwitches)
{
    runRow({"EmapView", false, Rebuild::LayoutSwitched, emapFileDialog});
}

TEST_F(CellViewEnd, EmapFileDialogWhenTheGroupMovesOn)
{
    runRow({"EmapView", false, Rebuild::GroupMovesOn, emapFileDialog});
}

TEST_F(CellViewEnd, EmapFileDialogWhenAnotherCellChanges)
{
    runRow({"EmapView", false, Rebuild::AnotherCellChanges, emapFileDialog});
}

// The server stopping rebuilds the grid through the scheduler: a task shows
// another layout once the server has no connection. The control stays
// connected, so the new layout is the one the task shows.
TEST_F(CellViewEnd, EmapFileDialogWhenTheServerStops)
{
    runRow({"EmapView", false, Rebuild::ServerStops, emapFileDialog});
    EXPECT_TRUE(m_kov->connection()->isConnected());
}

TEST_F(CellViewEnd, LogFilterPromptWhenTheLayoutSwitches)
{
    runRow({"LogView", false, Rebuild::LayoutSwitched,
            [](CellViewEnd&, QWidget* view, const std::function<void()>& inside) {
                ModalDriver<QInputDialog> prompt([&](QInputDialog*) { inside(); });
                QMetaObject::invokeMethod(view, "setFilter");
                EXPECT_EQ(prompt.seen, 1);
            }});
}

TEST_F(CellViewEnd, ToolAreaDragWhenTheLayoutSwitches)
{
    runRow({"ToolAreaView", true, Rebuild::LayoutSwitched,
            [](CellViewEnd&, QWidget* view, const std::function<void()>& inside) {
                auto* area = qobject_cast<QToolAreaView*>(view);
                ASSERT_NE(area, nullptr);
                ASSERT_TRUE(area->placeAction(QRect(0, 0, 1, 1), "PtzMove.left", Qt::ToolButtonIconOnly));
                ControlOnSim::dragPlacedButton(area, inside);
            }});
}

TEST_F(CellViewEnd, ExitButtonQuestionWhenTheGroupMovesOn)
{
    runRow({"ToolAreaView", false, Rebuild::GroupMovesOn,
            [](CellViewEnd&, QWidget* view, const std::function<void()>& inside) {
                auto* area = qobject_cast<QToolAreaView*>(view);
                ASSERT_NE(area, nullptr);
                ASSERT_TRUE(area->placeAction(QRect(0, 0, 2, 1), "KovExitApp", Qt::ToolButtonTextOnly));
                auto* button = area->findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
                ASSERT_NE(button, nullptr);
                ASSERT_EQ(button->text(), "Exit application");
                ModalDriver<QMessageBox> question([&](QMessageBox* box) {
                    EXPECT_EQ(box->text(), "Close the application?");
                    inside();
                });
                QTest::mouseClick(button, Qt::LeftButton);
                EXPECT_EQ(question.seen, 1);
            }});
}

// A dialog about the connection, open when the connection ends.
struct ConnectionDialogRow
{
    // Opens the dialog; `inside` runs within it once it shows.
    std::function<void(CellViewEnd&, const std::function<void()>& inside)> run;
};

void runConnectionDialogRow(CellViewEnd& test, const ConnectionDialogRow& row, bool* closedByTheEnd)
{
    QConnectionManager* connection = test.m_kov->connection();
    ASSERT_TRUE(connection->connect(QString(), "Here", QString(), 0, "op", "pw"));
    ASSERT_SOON(connection->isConnected(), 10000);
    const int outerLevel = QThread::currentThread()->loopLevel();
    bool ranInside = false;
    LoopRescue rescue(test.m_host.get());
    row.run(test, [&] {
        ranInside = QThread::currentThread()->loopLevel() > outerLevel;
        rescue.start();
        connection->disconnect();
        QWidget* modal = QApplication::activeModalWidget();
        *closedByTheEnd = !modal || !modal->isVisible();
    });
    rescue.stop();
    EXPECT_TRUE(ranInside) << "the connection ended inside the dialog";
    EXPECT_TRUE(*closedByTheEnd) << "the dialog closed as the connection ended";
    EXPECT_FALSE(rescue.needed) << "the dialog's loop ended with the connection";
    test.expectTheClosingScreenAndTheEnd();
}

// The wizard's add-server dialog of a new profile: it closes with the
// connection, and neither its question nor an error box follows, whatever
// the operator does next.
TEST_F(CellViewEnd, WizardAddServerDialogWhenTheConnectionEnds)
{
    bool closed = false;
    int boxes = 0;
    ModalDriver<QMessageBox> afterwards([&](QMessageBox* box) {
        ++boxes;
        ADD_FAILURE() << "a box after the end: " << box->text().toStdString();
        box->reject();
    });
    runConnectionDialogRow(*this,
                           {[&](CellViewEnd& test, const std::function<void()>& inside) {
                               ModalDriver<QToolboxAddServerDialog> dialog([&](QToolboxAddServerDialog* shown) {
                                   const QPointer<QToolboxAddServerDialog> open(shown);
                                   shown->findChild<QLineEdit*>("address")->setText("127.0.0.1");
                                   shown->findChild<QLineEdit*>("port")->setText("1");
                                   shown->findChild<QLineEdit*>("login")->setText("op");
                                   shown->findChild<QLineEdit*>("password")->setText("pw");
                                   inside();
                                   // The operator clicks OK on what is still open.
                                   if (open && open->isVisible())
                                       open->findChild<QPushButton*>("okButton")->click();
                               });
                               QMetaObject::invokeMethod(test.m_kov, "showServerWizard");
                               EXPECT_EQ(dialog.seen, 1);
                           }},
                           &closed);
    EXPECT_EQ(boxes, 0);
}

TEST_F(CellViewEnd, DisconnectQuestionWhenTheConnectionEnds)
{
    bool closed = false;
    bool disconnectAsked = false;
    runConnectionDialogRow(*this,
                           {[&](CellViewEnd& test, const std::function<void()>& inside) {
                               ModalDriver<QMessageBox> question([&](QMessageBox* box) {
                                   disconnectAsked = box->text() == "Are you sure you want do disconnect?";
                                   inside();
                               });
                               QAction* action =
                                   test.m_kov->actionManager()->createAction(nullptr, "ConnectionAction", {});
                               ASSERT_NE(action, nullptr);
                               action->trigger();
                               // The question comes at the next turn of the loop.
                               EXPECT_SOON(question.seen == 1 && !QApplication::activeModalWidget(), 20000);
                               delete action;
                           }},
                           &closed);
    EXPECT_TRUE(disconnectAsked);
}

// A view deleted straight away while its own loop runs, skipping the
// retired way: the guard of the loop fails the test, naming the view.
TEST_F(CellViewEnd, AViewDeletedUnderItsOwnLoopFailsTheTest)
{
    QWidget* log = m_kov->views()->createView(nullptr, "LogView", nullptr, nullptr, QVariantHash());
    ASSERT_NE(log, nullptr);
    log->show();
    ModalDriver<QInputDialog> prompt([&](QInputDialog*) {
        EXPECT_NONFATAL_FAILURE(delete log, "QLogView");
    });
    QMetaObject::invokeMethod(log, "setFilter");
    EXPECT_EQ(prompt.seen, 1);
}

} // namespace
