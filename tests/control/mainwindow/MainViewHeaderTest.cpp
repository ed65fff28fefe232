// The main view's header and toolbar on the real administrator lock, icons
// and settings: the header's size and parts, its dock and slide states, tab
// dragging by login, the application menu's order and the one-time balloon.
#include "DealerDataInterface.h"
#include "GlobalSettingsInterface.h"
#include "LocalSettingsInterface.h"
#include "MainMenuInterface.h"
#include "PanelFixture.h"
#include "QBalloonToolTip.h"
#include "QConnectionManager.h"
#include "QMainViewHeader.h"
#include "QMainViewTabBar.h"
#include "QMainViewToolBar.h"
#include "QMainViewWidget.h"
#include "QToolAreaView.h"
#include "QViewFactory.h"
#include "SlideSteps.h"
#include "TestWait.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// A one-colour pixmap, so icon and logo sizes and colours can be checked by pixel.
QPixmap plain(QSize size, Qt::GlobalColor colour)
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

// Branding with a 200x100 logo and a long name.
class HeaderTestDealer : public DealerDataInterface
{
public:
    QPixmap cameraBitmap(bool) override { return {}; }
    QPixmap dealerBitmap() override { return {}; }
    // The logo is 200x100, so its scaled size in the header shows whether the aspect ratio was
    // kept.
    QPixmap logo() override { return plain({200, 100}, Qt::magenta); }
    QPixmap splashScreen() override { return {}; }
    QPixmap pixmap(const QString&) override { return {}; }
    QString name() override { return "TV"; }
    QString longName() override { return "Test Vision Pro"; }
    QString shortName() override { return "TVP"; }
    QString string(const QString&) override { return {}; }
    QString replaceTaggedStrings(const QString& text) override { return text; }
};

// A main menu that just collects actions in insertion order, so the toolbar's application menu can
// be compared with it.
class HeaderTestMenu : public MainMenuInterface
{
public:
    QList<QAction*> actions() override { return m_actions; }
    void addAction(QAction* action) override { m_actions << action; }
    QList<QAction*> m_actions;
};

class MainViewHeaderTest : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        // The fixture's component set points at these members; they live as long as the fixture.
        m_kov.parts.dealerData = &m_dealer;
        m_kov.parts.mainMenu = &m_menu;
        // Green for the docked pin icon and red for the undocked one, told apart by iconColour.
        m_icons.setIcon("on_pin_up", QIcon(plain({16, 16}, Qt::green)));
        m_icons.setIcon("off_pin_up", QIcon(plain({16, 16}, Qt::red)));
        // The main view's "logs" tab (see makeMainView) is built from this registration.
        ASSERT_TRUE(m_views.registerView("LogView", "Main", "LogView", "", new QViewFactory<PanelProbeView>(&m_kov, 7)));
    }

    std::unique_ptr<QMainViewHeader> makeHeader()
    {
        // The frame's settings handles are released at the end of this function. The header gets
        // their "MainViewHeader" child groups.
        std::unique_ptr<LocalSettingsInterface> frameLocal(local("window1"));
        std::unique_ptr<GlobalSettingsInterface> frameGlobal(global("window1"));
        auto header = std::make_unique<QMainViewHeader>(&m_kov, frameLocal->child("MainViewHeader"),
                                                        frameGlobal->child("MainViewHeader"), QVariantHash(), nullptr);
        // Sets the header's 1000x54 geometry before showing it, so the layout checks see a real
        // width.
        header->setHeaderGeometry(0, 0, 1000, 54);
        header->show();
        return header;
    }

    std::unique_ptr<QMainViewWidget> makeMainView()
    {
        // Stores one tab, "logs", of type LogView labelled "Logs", before the view is built, so
        // the view reads it at construction.
        store("window1.MainView", {{"tabNames", QStringList({"logs"})},
                                   {"tabTypes", QVariantHash{{"logs", "LogView"}}},
                                   {"tabLabels", QVariantHash{{"logs", "Logs"}}}});
        std::unique_ptr<LocalSettingsInterface> frameLocal(local("window1"));
        std::unique_ptr<GlobalSettingsInterface> frameGlobal(global("window1"));
        auto view = std::make_unique<QMainViewWidget>(&m_kov, "MainView", frameLocal->child("MainView"),
                                                      frameGlobal->child("MainView"), QVariantHash(), nullptr);
        view->resize(1000, 600);
        view->show();
        return view;
    }

    static QColor iconColour(const QAction* action)
    {
        // Samples the centre pixel of the icon at 16x16, where the one-colour test icons are
        // solid.
        return action->icon().pixmap(16, 16).toImage().pixelColor(8, 8);
    }

    // Lists a menu's entries by text, with "-" standing for each separator.
    static QStringList entries(const QMenu& menu)
    {
        QStringList texts;
        for (QAction* action : menu.actions())
            texts << (action->isSeparator() ? "-" : action->text());
        return texts;
    }

    HeaderTestDealer m_dealer;
    HeaderTestMenu m_menu;
};

TEST_F(MainViewHeaderTest, AfterConstructionItIsDocked54HighWithItsPartsInOrder)
{
    auto header = makeHeader();
    EXPECT_EQ(header->objectName(), "MainViewHeader");
    EXPECT_TRUE(header->isDocked());
    EXPECT_FALSE(header->isSlidOut());
    EXPECT_EQ(header->maximumHeight(), 54);
    EXPECT_EQ(header->height(), 54);
    // The 200x100 logo comes back 96x48, so it is scaled to keep its 2:1 ratio within the 54-pixel
    // header.
    EXPECT_EQ(header->logo()->pixmap(Qt::ReturnByValue).height(), 48);
    EXPECT_EQ(header->logo()->pixmap(Qt::ReturnByValue).width(), 96);
    EXPECT_EQ(header->tabBar()->objectName(), "MainViewTabBar");
    EXPECT_EQ(header->toolArea()->objectName(), "UsrToolBar");
    // At a 1000-pixel header the tool area's minimum width is 400, and at 1555 it is 622; both are
    // two fifths of the width.
    EXPECT_EQ(header->toolArea()->height(), 36);
    EXPECT_EQ(header->toolArea()->minimumWidth(), 400);
    // Left to right: logo, tab bar, tool area, toolbar.
    EXPECT_LT(header->logo()->x(), header->tabBar()->x());
    EXPECT_LT(header->tabBar()->x(), header->toolArea()->x());
    EXPECT_LT(header->toolArea()->x(), header->toolBar()->x());
    header->setHeaderGeometry(0, 0, 1555, 54);
    EXPECT_EQ(header->toolArea()->minimumWidth(), 622);
}

TEST_F(MainViewHeaderTest, DockingStopsASlideAndEveryChangeIsSignalledOnce)
{
    auto header = makeHeader();
    QSignalSpy docked(header.get(), &QMainViewHeader::dockedChanged);
    // A docked header ignores slideOut and stays at (0, 0). Docking while already docked signals
    // nothing.
    header->slideOut();
    EXPECT_EQ(header->pos(), QPoint(0, 0));
    header->setDocked(true);
    EXPECT_EQ(docked.count(), 0);

    // Undocking signals once and does not move the header by itself.
    header->setDocked(false);
    EXPECT_EQ(docked.count(), 1);
    EXPECT_EQ(header->pos(), QPoint(0, 0));
    // Records the positions the header passes through, so that a slide can be told from a jump.
    SlideSteps steps(header.get());
    header->slideOut();
    // Sliding out moves the header up by its own height, from y 0 to y -54.
    EXPECT_SOON(steps.passedBetween(QPoint(0, 0), QPoint(0, -54)), 10000) << "a slide, not a jump";
    ASSERT_SOON(header->isSlidOut(), 10000);
    EXPECT_EQ(header->pos(), QPoint(0, -54));

    header->slideIn();
    ASSERT_SOON(!header->isSlidOut(), 10000);
    EXPECT_EQ(header->pos(), QPoint(0, 0));

    // Docking in the middle of a slide out stops it at once.
    header->slideOut();
    // The short wait leaves the slide part way when docking stops it.
    QTest::qWait(100);
    header->setDocked(true);
    EXPECT_EQ(docked.count(), 2);
    EXPECT_FALSE(header->isSlidOut());
    const QPoint stopped = header->pos();
    // After the wait the header still stands where docking stopped it, so the animation did not go
    // on.
    QTest::qWait(400);
    EXPECT_EQ(header->pos(), stopped);
    EXPECT_FALSE(header->isSlidOut());
    // A second dock request changes nothing and is not signalled.
    header->setDocked(true);
    EXPECT_EQ(docked.count(), 2);
}

// With more tabs than fit, the tabs scroll and the header's own controls
// (the pin, the application menu, connect or disconnect) stay in view, down
// to a header just wide enough for them beside the least tab bar and tool
// area.
TEST_F(MainViewHeaderTest, WithSixtyFourTabsTheToolbarKeepsEveryControlInView)
{
    // Each tab's text is long, so 64 tabs are far wider than any header width tried below.
    auto header = makeHeader();
    for (int i = 1; i <= 64; ++i)
        header->tabBar()->addTab(QString("Entrance %1").arg(i));
    QMainViewToolBar* toolBar = header->toolBar();
    // QToolBar shows this extension button only when its actions do not fit, so its being hidden
    // means every control fits.
    auto* overflow = toolBar->findChild<QToolButton*>("qt_toolbar_ext_button");
    ASSERT_NE(overflow, nullptr);
    // The widths run from wide to the narrowest header that still holds the controls beside the
    // smallest tab bar and tool area.
    for (const int width : {1600, 1280, 1000, 700}) {
        SCOPED_TRACE(width);
        header->setHeaderGeometry(0, 0, width, 54);
        // Lets the relayout after the geometry change finish before the buttons are measured.
        QCoreApplication::processEvents();
        EXPECT_FALSE(overflow->isVisible()) << "no overflow while the header has room";
        for (QAction* action : toolBar->actions()) {
            QWidget* button = toolBar->widgetForAction(action);
            ASSERT_NE(button, nullptr) << action->text().toStdString();
            EXPECT_TRUE(button->isVisible()) << action->text().toStdString();
            // Each button must lie wholly inside the toolbar, and the toolbar inside the header.
            EXPECT_TRUE(toolBar->rect().contains(button->geometry())) << action->text().toStdString();
        }
        EXPECT_LE(toolBar->geometry().right(), header->width() - 1);
        // The tab bar ends at or before the tool area's left edge, so extra tabs scroll instead of
        // overlapping.
        EXPECT_LE(header->tabBar()->geometry().right(), header->toolArea()->x()) << "the tabs scroll instead";
    }
}

TEST_F(MainViewHeaderTest, TabsAreMovableExactlyWhileAnAdministratorIsLoggedIn)
{
    auto header = makeHeader();
    // The fixture starts logged in, and the tab bar follows login and logout as they happen.
    EXPECT_TRUE(header->tabBar()->isMovable());
    m_admin.logOut();
    EXPECT_FALSE(header->tabBar()->isMovable());
    m_admin.logIn(QString());
    EXPECT_TRUE(header->tabBar()->isMovable());
    m_admin.logOut();
    // A header built while logged out reads the lock at construction and starts with fixed tabs.
    auto later = makeHeader();
    EXPECT_FALSE(later->tabBar()->isMovable());
}

TEST_F(MainViewHeaderTest, ThePinDocksAndUndocksAndShowsTheState)
{
    auto view = makeMainView();
    QMainViewToolBar* toolBar = view->header()->toolBar();
    // The pin is the toolbar's dock action: green and "Dock header" while docked. Each trigger
    // toggles the docked state and stores it.
    QAction* pin = toolBar->dockAction();
    EXPECT_EQ(pin->text(), "Dock header");
    EXPECT_EQ(iconColour(pin), QColor(Qt::green));
    pin->trigger();
    EXPECT_FALSE(view->isHeaderDocked());
    EXPECT_EQ(iconColour(pin), QColor(Qt::red));
    // The undocked state is written to the main view's "headerDocked" setting at once.
    EXPECT_FALSE(stored("window1.MainView").value("headerDocked").toBool());
    pin->trigger();
    EXPECT_TRUE(view->isHeaderDocked());
    EXPECT_EQ(iconColour(pin), QColor(Qt::green));
    // With the header docked again, the page stack starts below the 54-pixel header.
    EXPECT_EQ(view->pages()->y(), 54);
    // The toolbar holds exactly the pin, the application menu and the connection action, in that
    // order. With no connection the last one offers "Connect".
    EXPECT_EQ(toolBar->actions(), QList<QAction*>({pin, toolBar->menuAction(), toolBar->connectionAction()}));
    EXPECT_EQ(toolBar->connectionAction()->text(), "Connect");
}

TEST_F(MainViewHeaderTest, TheApplicationMenuListsEnabledActionsOfTheViewAndTheMainMenuThenAbout)
{
    QAction viewOn("view on", nullptr);
    QAction viewOff("view off", nullptr);
    viewOff.setEnabled(false);
    QAction menuOff("menu off", nullptr);
    menuOff.setEnabled(false);
    QAction menuOn("menu on", nullptr);
    // Disabled actions are added on both sides and interleaved, to show they are left out while
    // insertion order is kept.
    m_menu.addAction(&menuOff);
    m_menu.addAction(&menuOn);

    auto view = makeMainView();
    QWidget* page = view->pages()->widget(0);
    // The page's own actions are the view's part of the application menu.
    page->addAction(&viewOff);
    page->addAction(&viewOn);
    {
        QMenu menu;
        // The menu is built in sections separated by "-": the administrator action, the current
        // page's enabled actions, the main menu's enabled actions, and the about entry.
        view->header()->toolBar()->fillMenu(&menu);
        EXPECT_EQ(entries(menu), QStringList({"Leave administrator mode", "-", "view on", "-", "menu on", "-",
                                              "About Test Vision Pro"}));
    }
    // A toolbar that serves no main view lists the administrator action, the
    // main menu and the about box only.
    QMainViewToolBar alone(&m_kov, {}, nullptr);
    // A toolbar with no main view has no view section, so one separator fewer.
    QMenu menu;
    alone.fillMenu(&menu);
    EXPECT_EQ(entries(menu), QStringList({"Leave administrator mode", "-", "menu on", "-", "About Test Vision Pro"}));
}

TEST_F(MainViewHeaderTest, TheBalloonShowsOnceOnTheFirstLogoutOfANewProfile)
{
    // A real connection manager, so the toolbar can ask it whether the profile is new.
    QConnectionManager connection;
    m_kov.parts.connection = &connection;
    const struct
    {
        bool newProfile;
        int shownAfterTwoLogouts;
    } cases[] = {{false, 0}, {true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newProfile);
        // Marked before the toolbar is built. The first case leaves it unmarked and expects no
        // balloon.
        if (c.newProfile)
            connection.markNewProfile();
        // A fresh toolbar per case, so the one-time balloon state starts over in each.
        QMainViewToolBar toolBar(&m_kov, {}, nullptr);
        toolBar.show();
        int shown = 0;
        // The balloon does not show on login; it shows only on the logouts that follow.
        m_admin.logIn(QString());
        EXPECT_FALSE(toolBar.balloon()->isVisible());
        for (int i = 0; i < 2; ++i) {
            m_admin.logOut();
            if (toolBar.balloon()->isVisible())
                ++shown;
            // Hidden after each logout, so a second showing would be counted again.
            toolBar.balloon()->hide();
            m_admin.logIn(QString());
        }
        EXPECT_EQ(shown, c.shownAfterTwoLogouts);
    }
}

} // namespace
