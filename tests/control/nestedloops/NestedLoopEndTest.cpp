// The connection ending while a view runs a menu or a drag of its own: the
// frame replaces the view with the closing screen, the loop ends, and the
// view goes only once the loop has returned (the sanitizer build would
// report a view deleted under its own loop).
#include "ControlOnSim.h"

#include "QAdminManager.h"
#include "QConnectionManager.h"
#include "QGridLayoutView.h"
#include "QKov.h"
#include "QMainLiveView.h"
#include "QMainViewWidget.h"
#include "QVideoChannelView.h"
#include "QVideoLayerActions.h"
#include "QViewManager.h"
#include "TestWait.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>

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

class NestedLoopEnd : public ControlOnSim
{
public:
    void runRow(const LoopRow& row);

    void sendMouse(QWidget* target, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    void contextMenu(QWidget* target, const QPoint& at)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
    }
};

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
    // Should the loop not end by itself, Escape ends a menu or a drag; the
    // test fails then.
    bool neededEscape = false;
    QTimer rescue;
    rescue.setSingleShot(true);
    rescue.setInterval(15000);
    QObject::connect(&rescue, &QTimer::timeout, [&] {
        neededEscape = true;
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        QTest::keyClick(m_host.get(), Qt::Key_Escape);
    });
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
    EXPECT_FALSE(neededEscape) << "the loop ended with the connection";
    EXPECT_EQ(hostedInside, "QConnectionEndView");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    expectTheClosingScreenAndTheEnd();
    EXPECT_SOON(main.isNull() && view.isNull(), 10000);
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

} // namespace
