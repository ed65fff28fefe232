// The live view and the archive browser on the real root, end to end: core
// connected to the simulated recording server over loopback, a profile with
// empty settings in a temporary home, an administrator logged in, window 1
// showing a 2x2 layout of the four cameras. The grid's back buffer is read in
// the display thread; the panels are grabbed as widgets, and both go into the
// screenshot saved beside the test log.
#include "GlobalSettingsInterface.h"
#include "OvraSimPicture.h"
#include "PanelAnswers.h"
#include "QAdminManager.h"
#include "QConnectionManager.h"
#include "QGridLayoutManager.h"
#include "QGridLayoutSettings.h"
#include "QGridLayoutView.h"
#include "QKov.h"
#include "QLogView.h"
#include "QMainArchView.h"
#include "QMainLiveView.h"
#include "QMainViewPanel.h"
#include "QMainViewPanelItem.h"
#include "QPanelItemTabWidget.h"
#include "QSettingsManager.h"
#include "QVideoDisplayFactory.h"
#include "QViewManager.h"
#include "QWindowManager.h"
#include "QWindowState.h"
#include "SimCameraColour.h"
#include "TestPixels.h"
#include "TestReadbackFactory.h"
#include "TestReadbackLayer.h"
#include "TestSimHome.h"
#include "TestWait.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The window is 1200x800 and each docked panel is 250 wide, so the grid beside one docked side
// panel is 950x800; that size is given both to the readback factory and to the expected grid
// geometry.
const QSize kMainViewsSize(1200, 800);
const int kPanel = 250;
const QSize kGridSize(kMainViewsSize.width() - kPanel, kMainViewsSize.height());

// Cell i of the layout gets camera i, and gridShowsTheCameras expects cell i to show the
// background colour of picture i, so both sides must use the same index.
QString mainViewsCamera(int i)
{
    return QStringLiteral("video.live.0.ovra.001.%1").arg(i);
}

class MainViewsGl : public ::testing::Test
{
protected:
    // The order matters: the readback factory is added before any view exists, so the grid's
    // display is built with the readback layer, and the layout and window 1 are set before
    // makeView asks for a view of that window.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.prepare());
        m_kov = std::make_unique<QKov>(QCoreApplication::instance());
        ASSERT_NE(m_kov->app(), nullptr);
        // The fixture keeps this pointer so the tests can reach the latest readback layer through
        // it.
        m_readbacks = new TestReadbackFactory(kGridSize);
        m_kov->video()->addLayerFactory(1000, m_readbacks);

        ASSERT_TRUE(m_kov->connection()->connect(QString(), "Here", QString(), 0, "op", "pw"));
        ASSERT_SOON(m_kov->connection()->isConnected(), 10000);
        ASSERT_TRUE(m_kov->admin()->logIn(QString()));
        QGridLayoutManager* layouts = m_kov->layouts();
        // addLayout returns the new layout's id, and an empty id means no layout was made.
        const QString hall = layouts->addLayout("hall", "layout.grid2x2c4", "Hall", 0, "");
        ASSERT_FALSE(hall.isEmpty());
        for (int i = 0; i < 4; ++i)
            layouts->layout(hall)->setView(i, mainViewsCamera(i));
        // Views made with the "window1" argument show this layout in their grid.
        m_kov->windows()->windowState("window1")->setView(hall);
    }

    void TearDown() override
    {
        // The view goes first, then the connection, then the root, so the view is never left over
        // a root that is already gone.
        m_view.reset();
        if (m_kov)
            m_kov->connection()->disconnectImmediately();
        m_kov.reset();
    }

    // The view of the type, made by name through the root's view manager
    // under the top settings group, in a 1200x800 window.
    template <class View>
    View* makeView(const char* type, const QString& group)
    {
        QSettingsManager* settings = m_kov->settings();
        // With no parent, the fixture's unique_ptr owns the view; if the cast below fails, it
        // still owns it and TearDown deletes it.
        m_view.reset(m_kov->views()->createView(nullptr, type, settings->localSettings(group),
                                                settings->globalSettings(group),
                                                {{QStringLiteral("window"), QStringLiteral("window1")}}));
        auto* view = qobject_cast<View*>(m_view.get());
        if (!view)
            return nullptr;
        // Frameless, so the view's own rectangle starts at (100,100) with no border, and the panel
        // geometries the tests expect are in that space.
        view->setWindowFlags(Qt::FramelessWindowHint);
        view->setGeometry(QRect(QPoint(100, 100), kMainViewsSize));
        view->show();
        if (!QTest::qWaitForWindowExposed(view))
            return nullptr;
        view->activateWindow();
        return view;
    }

    // "type:title" of each view an item stores.
    QStringList storedViews(const QString& group, const QString& panel, const QString& item)
    {
        // Each settings interface is owned here and freed on return, child after parent.
        std::unique_ptr<GlobalSettingsInterface> top(m_kov->settings()->globalSettings(group));
        std::unique_ptr<GlobalSettingsInterface> side(top->child(panel));
        std::unique_ptr<GlobalSettingsInterface> own(side->child(item));
        const QVariantHash values = own->values();
        const QStringList types = values.value("viewTypes").toStringList();
        const QStringList titles = values.value("viewTitles").toStringList();
        QStringList views;
        // titles.value(i) gives an empty string when there are fewer titles than types, so such an
        // entry reads "Type:" instead of failing.
        for (int i = 0; i < types.size(); ++i)
            views << types.at(i) + ":" + titles.value(i);
        return views;
    }

    // Reads the grid's pictures until each cell centre shows its camera.
    bool gridShowsTheCameras(QGridLayoutView* grid, QImage& picture)
    {
        // The display comes up once the shown grid has its layout.
        if (!QTest::qWaitFor(
                [this, grid] { return m_readbacks->latest && grid->display() && grid->areaRects().size() == 4; },
                5000))
            return false;
        // The cell rectangles are read only after the wait has seen four of them.
        const QList<QRect> cells = grid->areaRects();
        // grabUntil keeps reading the display's back buffer until every cell matches or 20 s pass;
        // the last picture read is left in picture either way.
        return m_readbacks->latest->grabUntil(
            grid->display(), picture,
            [&cells](const QImage& image) {
                // Each cell is sampled 40 px below its centre, with a tolerance of 8 per colour
                // channel.
                for (int i = 0; i < 4; ++i)
                    if (!pixelNear(image, cells.at(i).center() + QPoint(0, 40),
                                   studioRgb(ovrasim::OvraSimPicture::background(i)), 8))
                        return false;
                return true;
            },
            20000);
    }

    // The window as the operator sees it: the grid's picture with the
    // panels that stand over or beside it, grabbed as widgets.
    static QImage screenshot(QMainViewBase* view, const QImage& grid, const QList<QMainViewPanel*>& panels)
    {
        // Starts black, so any area that neither the grid nor a panel covers stays black in the
        // saved image.
        QImage shot(view->size(), QImage::Format_RGB32);
        shot.fill(Qt::black);
        QPainter painter(&shot);
        painter.drawImage(view->centralView()->pos(), grid);
        // Panels are drawn after the grid and in list order, so an undocked panel covers the grid
        // just as it does on screen.
        for (QMainViewPanel* panel : panels)
            painter.drawPixmap(panel->pos(), panel->grab());
        return shot;
    }

    TestSimHome m_home;
    std::unique_ptr<QKov> m_kov;
    TestReadbackFactory* m_readbacks = nullptr;
    std::unique_ptr<QWidget> m_view;
};

TEST_F(MainViewsGl, ALiveViewShowsTheDefaultLeftPanelBesideTheFourCameras)
{
    QMainLiveView* view = makeView<QMainLiveView>("LiveView", "live");
    ASSERT_NE(view, nullptr);
    QMainViewPanel* left = view->leftPanel();
    EXPECT_TRUE(left->isDocked());
    // A docked left panel takes the full height at x 0..249, which pushes the grid to x=250 with
    // 950x800.
    EXPECT_EQ(left->geometry(), QRect(0, 0, kPanel, kMainViewsSize.height()));
    for (QMainViewPanel* panel : {view->rightPanel(), view->bottomPanel()}) {
        EXPECT_FALSE(panel->isDocked());
        EXPECT_TRUE(panel->isEmpty());
        EXPECT_TRUE(panel->isSlidOut());
    }
    auto* grid = qobject_cast<QGridLayoutView*>(view->centralView());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->geometry(), QRect(QPoint(kPanel, 0), kGridSize));

    const QList<QMainViewPanelItem*> items = left->items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(storedViews("live", "leftPanel", items.at(0)->viewName()), QStringList({"ToolboxView:Layouts"}));
    EXPECT_EQ(storedViews("live", "leftPanel", items.at(1)->viewName()), QStringList({"ToolAreaView:Toolbar"}));
    ASSERT_EQ(items.at(0)->tabWidget()->count(), 1);
    EXPECT_TRUE(items.at(0)->tabWidget()->widget(0)->inherits("QToolboxView"));
    ASSERT_EQ(items.at(1)->tabWidget()->count(), 1);
    EXPECT_TRUE(items.at(1)->tabWidget()->widget(0)->inherits("QToolAreaView"));
    // The toolbox item takes more than three times the splitter height of the toolbar item below
    // it.
    const QList<int> sizes = left->splitter()->sizes();
    EXPECT_GT(sizes.at(0), 3 * sizes.at(1)) << sizes.at(0) << ":" << sizes.at(1);

    QImage picture;
    const bool shown = gridShowsTheCameras(grid, picture);
    // The screenshot is saved whether or not the cameras matched, so a failure can be inspected.
    const QString saved = saveTestImage(screenshot(view, picture, {left}), "liveview");
    EXPECT_TRUE(shown) << "each cell centre right of the panel shows its camera: " << saved.toStdString();
}

TEST_F(MainViewsGl, AnArchiveBrowserAlsoDocksThePlayerAtTheBottom)
{
    QMainArchView* view = makeView<QMainArchView>("ArchView", "arch");
    ASSERT_NE(view, nullptr);
    QMainViewPanel* bottom = view->bottomPanel();
    EXPECT_TRUE(bottom->isDocked());
    EXPECT_TRUE(view->leftPanel()->isDocked());
    EXPECT_FALSE(view->rightPanel()->isDocked());
    // With the player docked at the bottom, the side panel and grid are 800-250 = 550 high, and
    // the bottom panel spans the full 1200 width at y=550.
    const int gridHeight = kMainViewsSize.height() - kPanel;
    EXPECT_EQ(bottom->geometry(), QRect(0, gridHeight, kMainViewsSize.width(), kPanel));
    EXPECT_EQ(view->leftPanel()->geometry(), QRect(0, 0, kPanel, gridHeight));
    EXPECT_EQ(view->centralView()->geometry(), QRect(kPanel, 0, kGridSize.width(), gridHeight));

    const QList<QMainViewPanelItem*> items = bottom->items();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(storedViews("arch", "bottomPanel", items.at(0)->viewName()), QStringList({"ArchPlayerView:Player"}));
    QPanelItemTabWidget* tabs = items.at(0)->tabWidget();
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), "Player");
    EXPECT_TRUE(tabs->widget(0)->inherits("QKovArchivePlayerView"));
}

TEST_F(MainViewsGl, TheRightPanelSlidesTheLogInOverTheGrid)
{
    QMainLiveView* view = makeView<QMainLiveView>("LiveView", "live");
    ASSERT_NE(view, nullptr);
    QMainViewPanel* right = view->rightPanel();
    {
        // The answer object replies to the add dialog with a log view titled "Log"; its scope ends
        // before the next steps, and seen==1 shows the dialog came up exactly once.
        AddDialogAnswer answer("LogView", "Log");
        QTest::mouseClick(right->findChild<QToolButton*>("horizontalAddButton"), Qt::LeftButton);
        ASSERT_EQ(answer.seen, 1);
    }
    ASSERT_EQ(right->items().size(), 1);
    auto* log = right->findChild<QLogView*>();
    ASSERT_NE(log, nullptr);
    // The right panel is undocked, so adding a view leaves it hidden until the pointer reaches the
    // edge.
    ASSERT_TRUE(right->isSlidOut());

    // The pointer at the right edge, and the move there as the application
    // hands it to the grid under it.
    const QPoint edge(kMainViewsSize.width() - 4, 300);
    // The pointer is put at x=1196, 4 px inside the right edge, and the wait makes sure the
    // display has really moved it before the move event is sent.
    const QPoint global = view->mapToGlobal(edge);
    QCursor::setPos(global);
    ASSERT_SOON(QCursor::pos() == global, 10000);
    QWidget* grid = view->centralView();
    QMouseEvent move(QEvent::MouseMove, grid->mapFromGlobal(global), global, Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // The move goes to the grid because the grid is the widget under that point.
    QApplication::sendEvent(grid, &move);
    ASSERT_SOON(!right->isSlidOut(), 10000);
    // Slid in, the panel stands at x=1200-250=950 over the grid's right part, while the grid keeps
    // its 950x800 geometry at x=250.
    EXPECT_EQ(right->pos(), QPoint(kMainViewsSize.width() - kPanel, 0));
    EXPECT_EQ(view->centralView()->geometry(), QRect(QPoint(kPanel, 0), kGridSize)) << "over the grid, not beside";

    // The log must hold text before the screenshot, or the white-pixel count below has nothing to
    // find.
    ASSERT_SOON(!log->toPlainText().isEmpty(), 5000);
    QImage picture;
    const bool shown = gridShowsTheCameras(qobject_cast<QGridLayoutView*>(grid), picture);
    const QImage shot = screenshot(view, picture, {view->leftPanel(), right});
    const QString saved = saveTestImage(shot, "logpanel");
    EXPECT_TRUE(shown) << saved.toStdString();
    // White log text on black where the panel stands over the grid.
    const QRect text(right->pos() + log->mapTo(right, QPoint(0, 0)), log->size());
    int white = 0;
    int dark = 0;
    for (int y = text.top(); y <= text.bottom(); ++y) {
        for (int x = text.left(); x <= text.right(); ++x) {
            const int grey = qGray(shot.pixel(x, y));
            // A pixel counts as white above grey 200 and as dark below 50; those in between count
            // as neither.
            white += grey > 200;
            dark += grey < 50;
        }
    }
    EXPECT_GT(white, 50) << saved.toStdString();
    // More than half of the rectangle must be dark; for a 250x400 log that means over 50000 dark
    // pixels.
    EXPECT_GT(dark, text.width() * text.height() / 2) << saved.toStdString();
}

} // namespace
