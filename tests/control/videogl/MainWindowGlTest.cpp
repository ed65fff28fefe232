// The control's window end to end: a host window with the real control, core
// connected to the simulated recording server over loopback, the frame
// "window1" hosting the connection screens and the tabbed main view in turn,
// and screenshots of the X frame buffer with the header docked and slid out.
#include "KOVViewerControl.h"
#include "QConnectionManager.h"
#include "QGridLayoutManager.h"
#include "QGridLayoutSettings.h"
#include "QGridLayoutView.h"
#include "QKov.h"
#include "QMainApplicationView.h"
#include "QMainLiveView.h"
#include "QMainViewHeader.h"
#include "QMainViewWidget.h"
#include "QSettingsManager.h"
#include "QToolAreaView.h"
#include "QWindowManager.h"
#include "QWindowState.h"
#include "GlobalSettingsInterface.h"
#include "HostedControlTest.h"
#include "TestWait.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

class MainWindowGl : public HostedControlTest
{
protected:
    bool connectAndShowTheCameras() { return connectAndShowTheHall(); }

    QMainViewWidget* mainView() const { return qobject_cast<QMainViewWidget*>(m_frame->hostedView()); }

    // Grabs the screen until each cell centre of the live tab's grid shows
    // its camera.
    bool camerasShown(QImage& shot)
    {
        auto* live = qobject_cast<QMainLiveView*>(mainView()->pages()->widget(0));
        return cellsShowTheirCameras(live ? qobject_cast<QGridLayoutView*>(live->centralView()) : nullptr, shot);
    }
};

TEST_F(MainWindowGl, TheFrameHostsOneViewPerConnectionState)
{
    EXPECT_EQ(m_frame->geometry(), QRect(0, 0, 1280, 800));
    EXPECT_EQ(m_kov->windows()->window("window1"), static_cast<QObject*>(m_frame));
    QStringList hosted;
    // What the frame shows at the moment each old view goes: its successor
    // is already shown by then.
    QStringList shownWhenDeleted;
    QObject watcher;
    QObject::connect(m_kov->connection(), QOverload<ConnectionState>::of(&QConnectionManager::connectionStateChanged),
                     &watcher, [&](ConnectionState state) {
                         QWidget* view = m_frame->hostedView();
                         hosted << QString("%1:%2").arg(int(state)).arg(view ? view->metaObject()->className() : "-");
                         if (!view)
                             return;
                         QObject::connect(view, &QObject::destroyed, &watcher, [&] {
                             QWidget* next = m_frame->hostedView();
                             shownWhenDeleted << (next && next->isVisible() ? next->metaObject()->className() : "-");
                         });
                     });
    ASSERT_TRUE(connectAndShowTheCameras());
    EXPECT_EQ(m_frame->tabList(), QStringList({"Live view", "Browse archive", "Application settings"}));
    EXPECT_EQ(m_frame->currTab(), 0);
    ASSERT_TRUE(m_frame->setProperty("currTab", 2));
    EXPECT_EQ(mainView()->pages()->currentIndex(), 2);
    EXPECT_EQ(m_frame->property("currTab").toInt(), 2);

    std::unique_ptr<GlobalSettingsInterface> group(m_kov->settings()->globalSettings("windowwindow1"));
    std::unique_ptr<GlobalSettingsInterface> main(group->child("MainView"));
    EXPECT_EQ(main->values().value("tabNames").toStringList(), QStringList({"tab_live", "tab_arch", "tab_config"}));

    ASSERT_TRUE(m_kov->connection()->disconnect());
    ASSERT_SOON(m_kov->connection()->state() == int(ConnectionState::Disconnected), 10000);
    EXPECT_EQ(hosted, QStringList({"1:QConnectionBeginView", "2:QMainViewWidget", "3:QConnectionEndView", "0:-"}));
    EXPECT_EQ(shownWhenDeleted, QStringList({"QMainViewWidget", "QConnectionEndView", "-"}));
    EXPECT_EQ(m_frame->currTab(), -1);
    EXPECT_TRUE(m_frame->tabList().isEmpty());
}

// A host closed while connected ends the connection at once: nothing is
// uploaded, but an edit made in the last moments before is still written
// to this machine's file of the layout.
TEST_F(MainWindowGl, ClosingTheHostRightAfterAnEditKeepsTheEdit)
{
    ASSERT_TRUE(connectAndShowTheCameras());
    QGridLayoutSettings* hall = m_kov->layouts()->layout("layout.hall");
    // The new layout's own deferred save runs out first.
    ASSERT_TRUE(QTest::qWaitFor([hall] { return !hall->globalSettings()->hasLock(); }, 20000));
    const QString file = m_kov->settings()->filePath("layout_hall");
    ASSERT_EQ(camera(0), QSettings(file, QSettings::IniFormat).value("layout_hall/view_0").toString());

    hall->setView(0, camera(3));
    m_host.reset();
    EXPECT_EQ(camera(3), QSettings(file, QSettings::IniFormat).value("layout_hall/view_0").toString());
}

TEST_F(MainWindowGl, TheScreenShowsTheHeaderAboveTheCamerasAndThePagesFromTheTopWhenSlidOut)
{
    m_frame->setAutoShowPanels(false);
    ASSERT_TRUE(connectAndShowTheCameras());
    QMainViewWidget* view = mainView();
    ASSERT_NE(view, nullptr);
    QMainViewHeader* header = view->header();
    EXPECT_EQ(header->geometry(), QRect(0, 0, 1280, 54));
    EXPECT_EQ(header->logo()->height(), 48);
    EXPECT_EQ(header->toolArea()->height(), 36);
    EXPECT_GE(header->toolArea()->width(), 1280 * 4 / 10);
    // The flag set while disconnected reached the new view's pages: the
    // left panel's edge button is offered.
    auto* live = qobject_cast<QMainLiveView*>(view->pages()->widget(0));
    ASSERT_NE(live, nullptr);
    EXPECT_FALSE(live->findChild<QToolButton*>("LeftPanelButton")->isHidden());

    QImage shot;
    const bool shown = camerasShown(shot);
    // The logo stands in the top 54 rows: its middle row differs from the
    // header's background somewhere.
    const QRect logo(header->logo()->mapTo(m_host.get(), QPoint(0, 0)), header->logo()->size());
    EXPECT_LT(logo.bottom(), 54);
    bool logoDrawn = false;
    const QColor background = shot.pixelColor(header->toolArea()->mapTo(m_host.get(), QPoint(2, 2)));
    for (int x = logo.left(); x <= logo.right() && !logoDrawn; ++x)
        logoDrawn = shot.pixelColor(x, logo.center().y()) != background;
    const QString saved = saveTestImage(shot, "docked");
    EXPECT_TRUE(shown) << "each cell centre shows its camera: " << saved.toStdString();
    EXPECT_TRUE(logoDrawn) << saved.toStdString();

    // Undocked with the pointer away, the header slides out and the pages
    // start at the top.
    QCursor::setPos(m_host->mapToGlobal(QPoint(640, 500)));
    view->setHeaderDocked(false);
    QMouseEvent move(QEvent::MouseMove, QPoint(640, 500), m_host->mapToGlobal(QPoint(640, 500)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->pages()->currentWidget(), &move);
    ASSERT_SOON(header->isSlidOut(), 5000);
    // The header is a native window here: a busy X server may report one of
    // the slide's earlier positions after the last, and Qt takes the widget
    // there until the report of the last comes in.
    (void)KOV_WAIT_FOR(header->pos() == QPoint(0, -54), 5000);
    const QPoint pointer = m_host->mapFromGlobal(QCursor::pos());
    EXPECT_EQ(header->pos(), QPoint(0, -54)) << "pointer at " << pointer.x() << "," << pointer.y()
                                             << " of the window";
    EXPECT_EQ(view->pages()->geometry(), QRect(0, 0, 1280, 800));
    QImage slid;
    const bool stillShown = camerasShown(slid);
    const QString savedSlid = saveTestImage(slid, "slidout");
    EXPECT_TRUE(stillShown) << savedSlid.toStdString();
}

} // namespace
