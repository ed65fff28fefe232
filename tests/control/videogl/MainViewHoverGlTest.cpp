// The main view's undocked panels on the real root, with its grid view, whose
// application-wide mouse signals drive them: the edge zones of each side, the delayed close
// when the pointer leaves, clicks into the grid, moves that must start
// nothing, and an empty panel while logged out. The pointer is the real one
// of the X display; the moves go through the application like the
// operator's.
#include "LoadedCore.h"
#include "PanelAnswers.h"
#include "QAdminManager.h"
#include "QKov.h"
#include "QMainLiveView.h"
#include "QMainViewPanel.h"
#include "QMainViewPanelItem.h"
#include "QSettingsManager.h"
#include "TestWait.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QPoint kWindowAt(100, 100);
const QSize kViewSize(1200, 800);

class MainViewHoverGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_home.path()));
        ASSERT_TRUE(m_core.prepareFolder());
        m_kov = std::make_unique<QKov>(QCoreApplication::instance());
        ASSERT_TRUE(m_kov->settings()->connectServer("c1"));
        ASSERT_TRUE(m_kov->admin()->logIn(QString()));
    }

    void TearDown() override
    {
        m_view.reset();
        if (m_kov)
            m_kov->settings()->disconnectServer();
        m_kov.reset();
        qputenv("HOME", m_oldHome);
    }

    void makeView()
    {
        m_view = std::make_unique<QMainLiveView>(m_kov.get(), "LiveView", m_kov->settings()->localSettings("main"),
                                                 m_kov->settings()->globalSettings("main"), QVariantHash(), nullptr);
        m_view->setWindowFlags(Qt::FramelessWindowHint);
        m_view->setGeometry(QRect(kWindowAt, kViewSize));
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->activateWindow();
    }

    // An undocked panel holding one log view, added through its add button.
    void prepare(QMainViewPanel* panel)
    {
        if (panel->isEmpty()) {
            AddDialogAnswer answer("LogView", "Log");
            panel->appendView();
            ASSERT_EQ(answer.seen, 1);
        }
        panel->dockPanel(false);
        panel->slideOut(hiddenAt(panel), true);
        ASSERT_TRUE(panel->isSlidOut());
    }

    QPoint hiddenAt(QMainViewPanel* panel) const
    {
        if (panel == m_view->leftPanel())
            return {-panel->width(), 0};
        if (panel == m_view->rightPanel())
            return {kViewSize.width(), 0};
        return {0, kViewSize.height()};
    }

    // The pointer to the point of the view, and a move there as the
    // application delivers it to the widget under it (the view itself
    // beyond its edges).
    void moveTo(const QPoint& p, Qt::MouseButtons buttons = Qt::NoButton, QWidget* target = nullptr)
    {
        const QPoint global = m_view->mapToGlobal(p);
        QCursor::setPos(global);
        ASSERT_SOON(QCursor::pos() == global, 10000);
        QWidget* widget = target ? target : m_view->childAt(p);
        if (!widget)
            widget = m_view.get();
        QMouseEvent move(QEvent::MouseMove, widget->mapFromGlobal(global), global, Qt::NoButton, buttons,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }

    void clickAt(const QPoint& p)
    {
        moveTo(p);
        QWidget* widget = m_view->childAt(p);
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->mapFrom(m_view.get(), p));
    }

    static bool sliding(QMainViewPanel* panel)
    {
        for (QPropertyAnimation* animation : panel->findChildren<QPropertyAnimation*>())
            if (animation->state() == QAbstractAnimation::Running)
                return true;
        return false;
    }

    // A move that starts a slide in starts the show animation at once.
    static bool slidesIn(QMainViewPanel* panel) { return sliding(panel) || !panel->isSlidOut(); }

    QTemporaryDir m_home;
    QByteArray m_oldHome;
    LoadedCore m_core;
    std::unique_ptr<QKov> m_kov;
    std::unique_ptr<QMainLiveView> m_view;
};

TEST_F(MainViewHoverGl, EachEdgeZoneOpensItsPanelAndOnlyThere)
{
    ASSERT_NO_FATAL_FAILURE(makeView());
    const int w = kViewSize.width();
    const int h = kViewSize.height();
    const struct
    {
        const char* side;
        std::function<QMainViewPanel*(QMainViewBase*)> panel;
        QPoint point;
        bool opens;
    } cases[] = {
        {"left, on the edge", &QMainViewBase::leftPanel, {0, 400}, true},
        {"left, 7 px in", &QMainViewBase::leftPanel, {7, 400}, true},
        {"left, 8 px in", &QMainViewBase::leftPanel, {8, 400}, false},
        {"left, 3 px out", &QMainViewBase::leftPanel, {-3, 400}, true},
        {"left, 4 px out", &QMainViewBase::leftPanel, {-4, 400}, false},
        {"right, 8 px in", &QMainViewBase::rightPanel, {w - 8, 300}, true},
        {"right, 9 px in", &QMainViewBase::rightPanel, {w - 9, 300}, false},
        {"right, 2 px out", &QMainViewBase::rightPanel, {w + 2, 300}, true},
        {"right, 3 px out", &QMainViewBase::rightPanel, {w + 3, 300}, false},
        {"bottom, 8 px in", &QMainViewBase::bottomPanel, {600, h - 8}, true},
        {"bottom, 9 px in", &QMainViewBase::bottomPanel, {600, h - 9}, false},
        {"bottom, 2 px out", &QMainViewBase::bottomPanel, {600, h + 2}, true},
        {"bottom, at the left corner, 3 px out", &QMainViewBase::bottomPanel, {-3, h - 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        QMainViewPanel* panel = c.panel(m_view.get());
        ASSERT_NO_FATAL_FAILURE(prepare(panel));
        moveTo(c.point);
        EXPECT_EQ(slidesIn(panel), c.opens);
        if (c.opens) {
            EXPECT_SOON(!panel->isSlidOut(), 10000);
        }
        panel->slideOut(hiddenAt(panel), true);
    }
}

TEST_F(MainViewHoverGl, TheRightPanelSlidesInOverTheGridAndOutHalfASecondAfterThePointerLeaves)
{
    ASSERT_NO_FATAL_FAILURE(makeView());
    QMainViewPanel* panel = m_view->rightPanel();
    ASSERT_NO_FATAL_FAILURE(prepare(panel));
    const int rw = panel->width();
    ASSERT_EQ(rw, 250);

    QElapsedTimer clock;
    clock.start();
    moveTo({kViewSize.width() - 4, 300});
    ASSERT_SOON(!panel->isSlidOut(), 10000);
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_EQ(panel->pos(), QPoint(kViewSize.width() - rw, 0));
    EXPECT_TRUE(panel->geometry().intersects(m_view->centralView()->geometry())) << "over the grid";

    // Away over the grid and back onto the panel within the half second.
    moveTo({600, 300});
    clock.restart();
    QTest::qWait(200);
    moveTo({kViewSize.width() - rw + 20, 300});
    const qint64 away = clock.elapsed();
    QTest::qWait(700);
    // A slow machine may sleep past the half second before the pointer is
    // back, which proves nothing either way; the panel is then called in
    // again for the steps below.
    if (away < 450) {
        EXPECT_FALSE(panel->isSlidOut());
        EXPECT_EQ(panel->pos(), QPoint(kViewSize.width() - rw, 0));
    } else {
        moveTo({kViewSize.width() - 4, 300});
        ASSERT_SOON(!panel->isSlidOut() && panel->pos() == QPoint(kViewSize.width() - rw, 0), 10000);
    }

    // Away for good: out about 500 ms later, after its 300 ms slide.
    clock.restart();
    moveTo({600, 300});
    QTest::qWait(350);
    // The close check runs 500 ms after the move, which came after the clock
    // started: before that the panel must stand (a slow machine may sleep
    // past it, which proves nothing either way).
    if (clock.elapsed() < 500) {
        EXPECT_EQ(panel->pos(), QPoint(kViewSize.width() - rw, 0)) << "not before the half second";
    }
    ASSERT_SOON(panel->pos() == QPoint(kViewSize.width(), 0), 10000);
    EXPECT_GE(clock.elapsed(), 750);
    EXPECT_SOON(panel->isSlidOut(), 10000);
}

TEST_F(MainViewHoverGl, AClickIntoTheGridHidesAtOnceAClickOnThePanelDoesNot)
{
    ASSERT_NO_FATAL_FAILURE(makeView());
    QMainViewPanel* panel = m_view->rightPanel();
    ASSERT_NO_FATAL_FAILURE(prepare(panel));
    moveTo({kViewSize.width() - 2, 300});
    ASSERT_SOON(!panel->isSlidOut(), 10000);

    clickAt({kViewSize.width() - 100, 300});
    EXPECT_FALSE(panel->isSlidOut());
    clickAt({600, 300});
    EXPECT_TRUE(panel->isSlidOut());
    EXPECT_EQ(panel->pos(), QPoint(kViewSize.width(), 0));
}

TEST_F(MainViewHoverGl, MovesWithAButtonHeldOrOverAMenuStartNothing)
{
    ASSERT_NO_FATAL_FAILURE(makeView());
    QMainViewPanel* panel = m_view->rightPanel();
    ASSERT_NO_FATAL_FAILURE(prepare(panel));
    // The pointer goes to the edge while the panel is docked, so that the
    // display's own move there opens nothing; then the panel is put away.
    const QPoint edge(kViewSize.width() - 2, 300);
    panel->dockPanel(true);
    QCursor::setPos(m_view->mapToGlobal(edge));
    ASSERT_SOON(QCursor::pos() == m_view->mapToGlobal(edge), 10000);
    QTest::qWait(100);
    panel->dockPanel(false);
    panel->slideOut(hiddenAt(panel), true);
    ASSERT_TRUE(panel->isSlidOut());

    QWidget* grid = m_view->centralView();
    const auto send = [&](QWidget* widget, Qt::MouseButtons buttons) {
        const QPoint global = m_view->mapToGlobal(edge);
        QMouseEvent move(QEvent::MouseMove, widget->mapFromGlobal(global), global, Qt::NoButton, buttons,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    };
    send(grid, Qt::LeftButton);
    EXPECT_FALSE(slidesIn(panel)) << "button held";
    QMenu menu;
    menu.addAction("entry");
    send(&menu, Qt::NoButton);
    EXPECT_FALSE(slidesIn(panel)) << "over a menu";
    send(grid, Qt::NoButton);
    EXPECT_TRUE(slidesIn(panel)) << "the same move without a button";
}

TEST_F(MainViewHoverGl, LoggedOutAnEmptyPanelNeverSlidesIn)
{
    m_kov->admin()->logOut();
    ASSERT_NO_FATAL_FAILURE(makeView());
    QMainViewPanel* panel = m_view->rightPanel();
    ASSERT_TRUE(panel->isEmpty());
    moveTo({kViewSize.width() - 2, 300});
    QTest::qWait(400);
    EXPECT_TRUE(panel->isSlidOut());
    EXPECT_EQ(panel->pos(), QPoint(kViewSize.width(), 0));

    ASSERT_TRUE(m_kov->admin()->logIn(QString()));
    moveTo({kViewSize.width() - 2, 310});
    EXPECT_TRUE(slidesIn(panel));
}

} // namespace
