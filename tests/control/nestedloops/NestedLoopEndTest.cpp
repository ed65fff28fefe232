// The connection ending while a view runs a menu or a drag of its own: the
// frame replaces the view with the closing screen, the loop ends, and the
// view goes only once the loop has returned (the sanitizer build would
// report a view deleted under its own loop).
#include "ControlOnSim.h"

#include "ModalDriver.h"
#include "QAdminManager.h"
#include "QConfigurationView.h"
#include "QGetIconDialog.h"
#include "QGridLayoutManagerView.h"
#include "QConnectionManager.h"
#include "QGridLayoutView.h"
#include "QKov.h"
#include "QMainLiveView.h"
#include "QMainViewWidget.h"
#include "QPluginManager.h"
#include "QPtzControlView.h"
#include "QQuickAccessManager.h"
#include "QSchedulerConfigView.h"
#include "QSchedulerItemConfigView.h"
#include "QSetTaskItemDialog.h"
#include "QToolAreaView.h"
#include "QToolboxAddServerDialog.h"
#include "QToolboxView.h"
#include "QVideoChannelView.h"
#include "QVideoLayerActions.h"
#include "QXmlComboBox.h"
#include "QViewManager.h"
#include "QXmlTreeWidget.h"
#include "QXmlTreeWidgetItem.h"
#include "TestWait.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QToolButton>

#include <functional>

namespace {

class NestedLoopEnd;

struct LoopRow
{
    const char* name;
    // Layout parameters the row needs.
    QVariantHash params;
    bool admin;
    // Starts the loop; `inside` is posted to run within it. Returns when
    // the loop has ended.
    std::function<void(NestedLoopEnd&, const std::function<void()>& inside)> run;
};

// A window that goes with the connection while code of its own runs a loop:
// the toolbox, the PTZ window, the main view's tool area.
struct WindowRow
{
    const char* name;
    // The window whose code runs the loop, found once connected with the
    // administrator logged in.
    std::function<QWidget*(NestedLoopEnd&)> window;
    // Starts the loop; `inside` is posted to run within it. Returns when the
    // loop has ended.
    std::function<void(NestedLoopEnd&, QWidget* window, const std::function<void()>& inside)> run;
};

class NestedLoopEnd : public ControlOnSim
{
public:
    void runRow(const LoopRow& row);
    void runWindowRow(const WindowRow& row);

    void contextMenu(QWidget* target, const QPoint& at)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
    }

    // The scheduler page of the configuration tab, as the administrator
    // opens it, with one disabled task chosen and its events tab shown.
    QSchedulerConfigView* openSchedulerWithATask();
    // Drags the time table event from the page's list of available events;
    // `inside` runs within the drag, or with `drop` in the dialog that the
    // drop on the task's events opens.
    void dragSchedulerEvent(const std::function<void()>& inside, bool drop);
    QToolboxView* toolbox() const { return qobject_cast<QToolboxView*>(m_kov->toolboxWindow()); }
    // Right-clicks the first item of a tree that names an object, once the
    // tree shows one; `inside` runs within the loop the click starts.
    void rightClickFirstItem(QXmlTreeWidget* tree, const std::function<void()>& inside);
};

QSchedulerConfigView* NestedLoopEnd::openSchedulerWithATask()
{
    QMainViewWidget* main = mainView();
    QConfigurationView* config = nullptr;
    for (int tab = 0; tab < main->pages()->count() && !config; ++tab) {
        config = qobject_cast<QConfigurationView*>(main->pages()->widget(tab));
        if (config)
            main->setCurrentTab(tab);
    }
    if (!config)
        return nullptr;
    auto* tree = config->findChild<QXmlTreeWidget*>("configTreeWidget");
    auto* area = config->findChild<QScrollArea*>("configurationWidget");
    if (!QTest::qWaitFor([&] { return tree->setCurrentObject("SchedulerConfigView.scheduler.kov"); }, 10000))
        return nullptr;
    QSchedulerConfigView* page = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                page = qobject_cast<QSchedulerConfigView*>(area->widget());
                return page && page->isVisible();
            },
            10000))
        return nullptr;

    ModalDriver<QSetTaskItemDialog> answer([](QSetTaskItemDialog* dialog) {
        dialog->findChild<QLineEdit*>("lineEdit")->setText("Night");
        dialog->findChild<QCheckBox*>("checkBox")->setChecked(false);
        QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    QTest::mouseClick(page->findChild<QToolButton*>("addTaskButton"), Qt::LeftButton);
    auto* tasks = page->findChild<QTableWidget*>("taskWidget");
    if (answer.seen != 1 || tasks->rowCount() != 1)
        return nullptr;
    QTest::mouseClick(tasks->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tasks->visualRect(tasks->model()->index(0, 0)).center());
    page->findChild<QTabWidget*>("tabWidget")->setCurrentIndex(1);
    auto* events = page->findChild<QXmlTreeWidget*>("eventsWidget");
    return tasks->currentRow() == 0 && events->isVisible() ? page : nullptr;
}

// The centre of the action button cell (2, 2) of the actions layer's grid.
QPoint actionButtonCentre(QWidget* grid)
{
    return QPoint(int(2.5 * grid->width() / QVideoLayerActions::Columns),
                  int(2.5 * grid->height() / QVideoLayerActions::Rows));
}

void NestedLoopEnd::runRow(const LoopRow& row)
{
    ASSERT_TRUE(connectAndShowTheCameras(row.params));
    if (row.admin) {
        ASSERT_TRUE(m_kov->admin()->logIn(QString()));
    }
    QPointer<QMainViewWidget> main = mainView();
    QPointer<QGridLayoutView> view = grid();

    const int outerLevel = QThread::currentThread()->loopLevel();
    bool ranInside = false;
    bool ended = false;
    QString hostedInside;
    LoopRescue rescue(m_host.get());
    row.run(*this, [&] {
        ranInside = QThread::currentThread()->loopLevel() > outerLevel;
        rescue.start();
        m_kov->connection()->disconnect();
        QWidget* hosted = m_frame->hostedView();
        hostedInside = hosted && hosted->isVisible() ? hosted->metaObject()->className() : "-";
    });
    ended = true;
    rescue.stop();
    EXPECT_TRUE(ranInside) << "the connection ended inside the loop";
    EXPECT_TRUE(ended);
    EXPECT_FALSE(rescue.needed) << "the loop ended with the connection";
    EXPECT_EQ(hostedInside, "QConnectionEndView");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    expectTheClosingScreenAndTheEnd();
    EXPECT_SOON(main.isNull() && view.isNull(), 10000);
}

void NestedLoopEnd::runWindowRow(const WindowRow& row)
{
    ASSERT_TRUE(connectAndShowTheCameras());
    ASSERT_TRUE(m_kov->admin()->logIn(QString()));
    QPointer<QWidget> window = row.window(*this);
    ASSERT_FALSE(window.isNull());

    const int outerLevel = QThread::currentThread()->loopLevel();
    bool ranInside = false;
    bool returned = false;
    bool goneInside = false;
    QObject watch;
    QObject::connect(window, &QObject::destroyed, &watch, [&] { goneInside = !returned; });
    LoopRescue rescue(m_host.get());
    row.run(*this, window, [&] {
        ranInside = QThread::currentThread()->loopLevel() > outerLevel;
        rescue.start();
        m_kov->connection()->disconnect();
    });
    returned = true;
    rescue.stop();
    EXPECT_TRUE(ranInside) << "the connection ended inside the loop";
    EXPECT_FALSE(rescue.needed) << "the loop ended with the connection";
    EXPECT_FALSE(goneInside) << "the window went under its own loop";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    expectTheClosingScreenAndTheEnd();
    EXPECT_SOON(window.isNull(), 10000);
}

void NestedLoopEnd::rightClickFirstItem(QXmlTreeWidget* tree, const std::function<void()>& inside)
{
    QXmlTreeWidgetItem* item = nullptr;
    ASSERT_TRUE(KOV_WAIT_FOR(
        [&] {
            item = nullptr;
            for (QTreeWidgetItemIterator it(tree); *it && !item; ++it) {
                auto* named = dynamic_cast<QXmlTreeWidgetItem*>(*it);
                if (named && !named->object().isEmpty())
                    item = named;
            }
            return item != nullptr;
        }(),
        10000));
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    QTimer::singleShot(0, inside);
    QMouseEvent press(QEvent::MouseButtonPress, at, tree->viewport()->mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &press);
}

void NestedLoopEnd::dragSchedulerEvent(const std::function<void()>& inside, bool drop)
{
    QSchedulerConfigView* page = openSchedulerWithATask();
    ASSERT_NE(page, nullptr);
    auto* source = page->findChild<QXmlTreeWidget*>("itemsWidget");
    QWidget* target = page->findChild<QXmlTreeWidget*>("eventsWidget")->viewport();
    QXmlTreeWidgetItem* item = source->itemByObject("TimeTableEvent");
    ASSERT_NE(item, nullptr);
    source->scrollToItem(item);
    const QPoint from = source->visualItemRect(item).center();

    const int outerLevel = QThread::currentThread()->loopLevel();
    int dragLevel = -1;
    int dialogLevel = -1;
    ModalDriver<QSchedulerItemConfigView> dialog([&](QSchedulerItemConfigView*) {
        dialogLevel = QThread::currentThread()->loopLevel();
        inside();
    });
    QTimer::singleShot(0, [&] {
        dragLevel = QThread::currentThread()->loopLevel();
        if (!drop) {
            inside();
            return;
        }
        // Over the events list and let go.
        const QPoint at(target->width() / 2, target->height() / 2);
        sendMouse(target, QEvent::MouseMove, at - QPoint(10, 10), Qt::LeftButton);
        sendMouse(target, QEvent::MouseMove, at, Qt::LeftButton);
        sendMouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
    });
    QWidget* viewport = source->viewport();
    sendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseMove, from + QPoint(5, 0), Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseMove, from + QPoint(60, 0), Qt::LeftButton);
    EXPECT_GT(dragLevel, outerLevel) << "the drag ran its own loop";
    if (drop) {
        EXPECT_EQ(dialog.seen, 1) << "the drop opened the event's dialog";
        EXPECT_GT(dialogLevel, dragLevel) << "the dialog ran within the drag";
    } else {
        EXPECT_EQ(dialog.seen, 0);
    }
}

const LoopRow kLoopRows[] = {
    {"CellMenu", {}, false,
     [](NestedLoopEnd& test, const std::function<void()>& inside) {
         QTimer::singleShot(0, inside);
         test.contextMenu(test.grid(), test.areaCentre(0));
     }},
    {"ActionButtonDrag",
     {{"columns", QVariantList{2}},
      {"rows", QVariantList{2}},
      {"actions", QStringList{"PtzMove.left"}},
      {"buttonStyles", QVariantList{0}}},
     true,
     [](NestedLoopEnd& test, const std::function<void()>& inside) {
         QGridLayoutView* grid = test.grid();
         QTimer::singleShot(0, inside);
         test.sendMouse(grid, QEvent::MouseButtonPress, actionButtonCentre(grid), Qt::LeftButton);
     }},
    {"CameraDrag", {}, true,
     [](NestedLoopEnd& test, const std::function<void()>& inside) {
         QGridLayoutView* grid = test.grid();
         const QPoint from = test.areaCentre(3);
         test.sendMouse(grid, QEvent::MouseButtonPress, from, Qt::LeftButton);
         QTimer::singleShot(0, inside);
         test.sendMouse(grid, QEvent::MouseMove, from + QPoint(40, 40), Qt::LeftButton);
     }},
    {"ChannelViewMenu", {}, false,
     [](NestedLoopEnd& test, const std::function<void()>& inside) {
         auto* live = qobject_cast<QMainLiveView*>(test.mainView()->pages()->widget(0));
         QWidget* channel =
             test.m_kov->views()->createView(live, ControlOnSim::camera(1), nullptr, nullptr, QVariantHash());
         ASSERT_NE(qobject_cast<QVideoChannelView*>(channel), nullptr);
         channel->setGeometry(40, 40, 320, 240);
         channel->show();
         channel->raise();
         ASSERT_TRUE(QTest::qWaitForWindowExposed(channel));
         QTimer::singleShot(0, inside);
         test.contextMenu(channel, QPoint(160, 120));
     }},
    // The page's own tree drags an available event towards the task's
    // events; the connection ends within the drag.
    {"SchedulerTreeDrag", {}, true,
     [](NestedLoopEnd& test, const std::function<void()>& inside) { test.dragSchedulerEvent(inside, false); }},
    // The drop opens the event's dialog within the drag, and the connection
    // ends from inside that dialog.
    {"SchedulerTreeDropDialog", {}, true,
     [](NestedLoopEnd& test, const std::function<void()>& inside) { test.dragSchedulerEvent(inside, true); }},
};

// One test per row: each needs a connection of its own.
TEST_F(NestedLoopEnd, CellMenu)
{
    runRow(kLoopRows[0]);
}

TEST_F(NestedLoopEnd, ActionButtonDrag)
{
    runRow(kLoopRows[1]);
}

TEST_F(NestedLoopEnd, CameraDrag)
{
    runRow(kLoopRows[2]);
}

TEST_F(NestedLoopEnd, ChannelViewMenu)
{
    runRow(kLoopRows[3]);
}

TEST_F(NestedLoopEnd, SchedulerTreeDrag)
{
    runRow(kLoopRows[4]);
}

TEST_F(NestedLoopEnd, SchedulerTreeDropDialog)
{
    runRow(kLoopRows[5]);
}

// The toolbox, shown on the page of the given index.
QToolboxView* shownToolbox(NestedLoopEnd& test, int page)
{
    QToolboxView* toolbox = test.toolbox();
    if (!toolbox)
        return nullptr;
    toolbox->show();
    toolbox->findChild<QTabWidget*>("tabWidget")->setCurrentIndex(page);
    return QTest::qWaitForWindowExposed(toolbox) ? toolbox : nullptr;
}

const WindowRow kWindowRows[] = {
    // The menu of a device's item.
    {"ToolboxMenu", [](NestedLoopEnd& test) -> QWidget* { return shownToolbox(test, 1); },
     [](NestedLoopEnd& test, QWidget* toolbox, const std::function<void()>& inside) {
         test.rightClickFirstItem(toolbox->findChild<QXmlTreeWidget*>("devicesWidget"), inside);
     }},
    {"ToolboxIconDialog", [](NestedLoopEnd& test) -> QWidget* { return shownToolbox(test, 1); },
     [](NestedLoopEnd&, QWidget* toolbox, const std::function<void()>& inside) {
         ModalDriver<QGetIconDialog> dialog([&](QGetIconDialog*) { inside(); });
         QMetaObject::invokeMethod(toolbox, "changeItemIcon", Q_ARG(QString, ControlOnSim::camera(0)));
         EXPECT_EQ(dialog.seen, 1);
     }},
    {"RemoveServerQuestion", [](NestedLoopEnd& test) -> QWidget* { return shownToolbox(test, 1); },
     [](NestedLoopEnd&, QWidget* toolbox, const std::function<void()>& inside) {
         ASSERT_FALSE(toolbox->findChild<QXmlComboBox*>("devicesBox")->currentObject().isEmpty());
         ModalDriver<QMessageBox> question([&](QMessageBox*) { inside(); });
         toolbox->findChild<QToolButton*>("delServer")->click();
         EXPECT_EQ(question.seen, 1);
     }},
    // A server is added, the connection ends while the dialog waits for it,
    // and then the dialog is accepted.
    {"AddServerAcceptedAfterTheEnd", [](NestedLoopEnd& test) -> QWidget* { return shownToolbox(test, 1); },
     [](NestedLoopEnd&, QWidget* toolbox, const std::function<void()>& inside) {
         bool added = false;
         ModalDriver<QToolboxAddServerDialog> dialog([&](QToolboxAddServerDialog* shown) {
             const QPointer<QToolboxAddServerDialog> guard(shown);
             shown->findChild<QLineEdit*>("address")->setText("127.0.0.1");
             shown->findChild<QLineEdit*>("port")->setText("1");
             shown->findChild<QLineEdit*>("login")->setText("op");
             shown->findChild<QLineEdit*>("password")->setText("pw");
             shown->findChild<QPushButton*>("okButton")->click();
             added = guard && !shown->serverId().isEmpty();
             inside();
             if (guard)
                 shown->accept();
         });
         toolbox->findChild<QToolButton*>("addServer")->click();
         EXPECT_EQ(dialog.seen, 1);
         EXPECT_TRUE(added) << "the dialog added a server before the connection ended";
     }},
    // The menu of the root group in the toolbox's layout manager.
    {"LayoutManagerMenu", [](NestedLoopEnd& test) -> QWidget* { return shownToolbox(test, 0); },
     [](NestedLoopEnd& test, QWidget* toolbox, const std::function<void()>& inside) {
         auto* layouts = toolbox->findChild<QGridLayoutManagerView*>();
         ASSERT_NE(layouts, nullptr);
         test.rightClickFirstItem(layouts->findChild<QXmlTreeWidget*>(), inside);
     }},
    // A button of the header's toolbar, dragged.
    {"HeaderToolbarDrag",
     [](NestedLoopEnd& test) -> QWidget* {
         auto* area = test.mainView()->findChild<QToolAreaView*>("UsrToolBar");
         return area && area->placeAction(QRect(0, 0, 1, 1), "PtzMove.left", Qt::ToolButtonIconOnly) ? area : nullptr;
     },
     [](NestedLoopEnd& test, QWidget* area, const std::function<void()>& inside) {
         test.dragPlacedButton(qobject_cast<QToolAreaView*>(area), inside);
     }},
    // A button of the PTZ window, dragged.
    {"PtzWindowDrag",
     [](NestedLoopEnd& test) -> QWidget* {
         QPtzControlView* ptz = test.m_kov->ptzControlView();
         if (!ptz)
             return nullptr;
         ptz->show();
         return QTest::qWaitForWindowExposed(ptz) ? ptz : nullptr;
     },
     [](NestedLoopEnd& test, QWidget* ptz, const std::function<void()>& inside) {
         test.dragPlacedButton(qobject_cast<QToolAreaView*>(ptz), inside);
     }},
};

TEST_F(NestedLoopEnd, ToolboxMenu)
{
    runWindowRow(kWindowRows[0]);
}

TEST_F(NestedLoopEnd, ToolboxIconDialog)
{
    runWindowRow(kWindowRows[1]);
}

TEST_F(NestedLoopEnd, RemoveServerQuestion)
{
    runWindowRow(kWindowRows[2]);
}

TEST_F(NestedLoopEnd, AddServerAcceptedAfterTheEnd)
{
    runWindowRow(kWindowRows[3]);
}

TEST_F(NestedLoopEnd, LayoutManagerMenu)
{
    runWindowRow(kWindowRows[4]);
}

TEST_F(NestedLoopEnd, HeaderToolbarDrag)
{
    runWindowRow(kWindowRows[5]);
}

TEST_F(NestedLoopEnd, PtzWindowDrag)
{
    runWindowRow(kWindowRows[6]);
}

// The connection ends at the outermost loop while the quick access list, a
// window of the root, is open: no loop of the main view runs, and the view
// goes at once.
TEST_F(NestedLoopEnd, CompleterListOpen)
{
    ASSERT_TRUE(connectAndShowTheCameras());
    QPointer<QMainViewWidget> main = mainView();
    auto* quickAccess = qobject_cast<QQuickAccessManager*>(m_kov->plugins()->object("QuickAccessManager"));
    ASSERT_NE(quickAccess, nullptr);
    quickAccess->edit("layouts");
    ASSERT_SOON(QApplication::activePopupWidget() != nullptr, 10000);

    m_kov->connection()->disconnect();
    expectTheClosingScreenAndTheEnd();
    // However long the list stays open.
    EXPECT_SOON(main.isNull(), 10000);
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

} // namespace
