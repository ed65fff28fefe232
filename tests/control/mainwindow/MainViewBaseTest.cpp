// The main view's layout against real panels: panel extents capped at nine
// tenths of the view, where the grid and the panels stand for each docked
// state and mode, the edge buttons by login, and the live or archive mode
// every child inherits.
#include "MetaObjectCheck.h"
#include "PanelFixture.h"
#include "QMainArchView.h"
#include "QMainLiveView.h"
#include "QMainViewPanel.h"
#include "QMainViewPanelItem.h"
#include "QPanelItemTabWidget.h"
#include "QTabWidgetEx.h"
#include "QViewFactory.h"
#include "TestWait.h"

#include <QFile>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Uses the panel fixture's settings, view registry and administrator lock; each view is built
// fresh per case.
class MainViewBaseTest : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        // The central view of every main view is created through this registration, so
        // centralView() below is a PanelProbeView whose context can be inspected.
        ASSERT_TRUE(m_views.registerView("WindowMainView", "", "", "", new QViewFactory<PanelProbeView>(&m_kov, 60)));
    }

    // Builds a main view of the given kind under the "main" settings groups, sized and shown so
    // that its layout has run before the checks.
    template <class View>
    std::unique_ptr<View> makeView(QSize size, const QVariantHash& context = {})
    {
        auto view = std::make_unique<View>(&m_kov, "LiveView", local("main"), global("main"), context, nullptr);
        view->resize(size);
        view->show();
        return view;
    }

    // Encodes which edge buttons are visible as three characters: the first letter of each shown
    // button's name, or "-" for a hidden one. For example, only the left button shown gives "L--".
    static QString buttons(QMainViewBase* view)
    {
        QString shown;
        for (const char* name : {"LeftPanelButton", "RightPanelButton", "BottomPanelButton"})
            shown += view->findChild<QToolButton*>(name)->isHidden() ? "-" : QString(QChar(name[0]));
        return shown;
    }
};

// Each case gives whether the left panel is large, the view size and the expected panel width. A
// large panel asks for 700 but gets 700 of 1000, yet only 540 of 600 (nine tenths). A small one
// asks for 250, which fits 600 but is cut to 243 of 270.
TEST_F(MainViewBaseTest, PanelExtentsAreCappedAtNineTenthsOfTheView)
{
    const struct
    {
        bool large;
        QSize size;
        int width;
    } cases[] = {{true, {1000, 800}, 700}, {true, {600, 800}, 540}, {false, {600, 800}, 250}, {false, {270, 800}, 243}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.width());
        auto view = makeView<QMainLiveView>(c.size);
        // changeSize toggles between small and large, so it is called only when the stored state
        // differs from the case.
        if (c.large != view->leftPanel()->isLarge())
            view->leftPanel()->changeSize();
        // The central view starts where the panel ends and takes the rest of the width, e.g. 600 -
        // 540 = 60 wide at x 540.
        EXPECT_EQ(view->leftPanel()->geometry(), QRect(0, 0, c.width, c.size.height()));
        EXPECT_EQ(view->centralView()->geometry(), QRect(c.width, 0, c.size.width() - c.width, c.size.height()));
        // Toggling back leaves the stored size small for the next case, since every view reads the
        // same "main" groups.
        if (c.large)
            view->leftPanel()->changeSize();
    }
}

// In a 1200x800 view, undocked panels stand just outside the edges: the right one at x 1200 and
// the bottom one at y 800. Docked panels shrink the central grid.
TEST_F(MainViewBaseTest, GridAndPanelsFollowDockingModeAndLogin)
{
    const struct
    {
        const char* name;
        bool autoShow;
        bool logged;
        bool leftDocked;
        bool rightDocked;
        bool bottomDocked;
        QRect central;
        QRect left;
        QRect right;
        QRect bottom;
        const char* buttons;
    } cases[] = {
        {"defaults", true, true, true, false, false, {250, 0, 950, 800}, {0, 0, 250, 800}, {1200, 0, 250, 800},
         {0, 800, 1200, 250}, "---"},
        {"bottom docked shortens the sides", true, true, true, false, true, {250, 0, 950, 550}, {0, 0, 250, 550},
         {1200, 0, 250, 550}, {0, 550, 1200, 250}, "---"},
        {"right docked", true, true, true, true, false, {250, 0, 700, 800}, {0, 0, 250, 800}, {950, 0, 250, 800},
         {0, 800, 1200, 250}, "---"},
        {"buttons, logged in", false, true, false, false, false, {16, 0, 1168, 784}, {0, 0, 250, 800},
         {1200, 0, 250, 800}, {0, 800, 1200, 250}, "LRB"},
        {"buttons, logged out: only the left panel has items", false, false, false, false, false,
         {16, 0, 1184, 800}, {0, 0, 250, 800}, {1200, 0, 250, 800}, {0, 800, 1200, 250}, "L--"},
        {"buttons of docked panels leave the grid alone", false, true, true, true, true, {250, 0, 700, 550},
         {0, 0, 250, 550}, {950, 0, 250, 550}, {0, 550, 1200, 250}, "LRB"},
    };
    // Each case sets the login first, because the panels and edge buttons read it as they are
    // built.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.logged)
            ASSERT_TRUE(m_admin.logIn(QString()));
        else
            m_admin.logOut();
        // Dock states are set after construction and then the mode, so the grid is recomputed from
        // these values instead of the stored ones.
        auto view = makeView<QMainLiveView>({1200, 800});
        view->leftPanel()->dockPanel(c.leftDocked);
        view->rightPanel()->dockPanel(c.rightDocked);
        view->bottomPanel()->dockPanel(c.bottomDocked);
        view->setAutoShowPanels(c.autoShow);
        // With the docked bottom panel, everything above it is 800 - 250 = 550 high. With left and
        // right docked, the central width is 1200 - 250 - 250 = 700. In button mode, 16-pixel edge
        // buttons leave 1200 - 16 - 16 = 1168 by 800 - 16 = 784.
        EXPECT_EQ(view->centralView()->geometry(), c.central);
        EXPECT_EQ(view->leftPanel()->geometry(), c.left);
        EXPECT_EQ(view->rightPanel()->geometry(), c.right);
        EXPECT_EQ(view->bottomPanel()->geometry(), c.bottom);
        // Logged out, only the left panel has items, so only its button shows and the grid loses
        // just 16 pixels on the left: 1184 wide at full height.
        EXPECT_EQ(buttons(view.get()), c.buttons);
        // The right button is a 16-wide strip at x 1184 and the bottom button a 16-high strip at y
        // 784, inside the view's edges.
        if (!c.autoShow) {
            EXPECT_EQ(view->findChild<QToolButton*>("RightPanelButton")->geometry(), QRect(1184, 0, 16, 800));
            EXPECT_EQ(view->findChild<QToolButton*>("BottomPanelButton")->geometry(), QRect(0, 784, 1200, 16));
        }
        // Back to the stored defaults for the next case.
        view->leftPanel()->dockPanel(true);
        view->rightPanel()->dockPanel(false);
        view->bottomPanel()->dockPanel(false);
    }
}

TEST_F(MainViewBaseTest, ButtonsFollowTheLoginAtOnceInButtonModeOnly)
{
    // Stored settings marked present but without items leave the left panel empty and undocked, so
    // no panel takes space at first.
    store("main.leftPanel", {{"hasSettings", true}});
    m_admin.logOut();
    auto view = makeView<QMainLiveView>({1200, 800});
    view->show();
    ASSERT_TRUE(view->leftPanel()->isEmpty());
    ASSERT_FALSE(view->leftPanel()->isDocked());
    // An empty, undocked left panel and no buttons in auto-show mode leave the central view the
    // whole 1200x800.
    EXPECT_EQ(view->centralView()->geometry(), QRect(0, 0, 1200, 800));

    ASSERT_TRUE(m_admin.logIn(QString()));
    // In auto-show mode a login shows no buttons at all.
    EXPECT_EQ(buttons(view.get()), "---") << "auto-show has no buttons";
    m_admin.logOut();

    // Switching to button mode while logged out still shows nothing and leaves the grid at full
    // size.
    view->setAutoShowPanels(false);
    EXPECT_EQ(buttons(view.get()), "---");
    EXPECT_EQ(view->centralView()->geometry(), QRect(0, 0, 1200, 800));
    ASSERT_TRUE(m_admin.logIn(QString()));
    // The login alone brings the three buttons at once, and the grid shrinks to make room for
    // them.
    EXPECT_EQ(buttons(view.get()), "LRB");
    EXPECT_EQ(view->centralView()->geometry(), QRect(16, 0, 1168, 784));
    view->setAutoShowPanels(false);
    EXPECT_EQ(buttons(view.get()), "LRB") << "the same mode again changes nothing";

    // A release opens the panel.
    QToolButton* left = view->findChild<QToolButton*>("LeftPanelButton");
    ASSERT_TRUE(left->isVisible());
    // The click releases over the button; the panel then slides in, and the slide finishes after
    // later event-loop passes.
    QTest::mouseClick(left, Qt::LeftButton);
    ASSERT_SOON(!view->leftPanel()->isSlidOut(), 10000);
    EXPECT_EQ(view->leftPanel()->pos(), QPoint(0, 0));

    // Logging out hides the buttons again. Going back to auto-show keeps them hidden.
    m_admin.logOut();
    EXPECT_EQ(buttons(view.get()), "---");
    view->setAutoShowPanels(true);
    EXPECT_EQ(buttons(view.get()), "---");
}

TEST_F(MainViewBaseTest, TheViewsStampTheirModeOverTheGivenContext)
{
    // The live view stamps archmode 0 even over a given 1, and the archive view stamps 1. Other
    // keys such as "window" pass through unchanged.
    const struct
    {
        bool archive;
        QVariantHash given;
        int mode;
    } cases[] = {{false, {{"archmode", 1}, {"window", "window1"}}, 0}, {true, {{"window", "window1"}}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        std::unique_ptr<QMainViewBase> view;
        // Both kinds are held through their common base, so the checks below use only
        // QMainViewBase members.
        if (c.archive)
            view = makeView<QMainArchView>({1200, 800}, c.given);
        else
            view = makeView<QMainLiveView>({1200, 800}, c.given);
        auto* central = qobject_cast<PanelProbeView*>(view->centralView());
        ASSERT_NE(central, nullptr);
        EXPECT_EQ(central->contextHash().value("archmode"), c.mode);
        EXPECT_EQ(central->contextHash().value("window"), "window1");
        QMainViewPanelItem* item = view->leftPanel()->items().value(0);
        ASSERT_NE(item, nullptr);
        // The item's own context is what it hands to a new view.
        item->addView("StreamProbe", "s", "StreamProbe1", {{"archmode", -1}});
        // A view added to a panel item takes the item's own archmode, overriding the -1 passed in.
        EXPECT_EQ(probes(item).last()->contextHash().value("archmode"), c.mode);
        // Only the archive view's bottom panel gets a default item, the player.
        EXPECT_EQ(c.archive, view->bottomPanel()->items().size() == 1) << "the player only in the archive";
    }
    // The archive view derives from QMainViewBase and QViewWidget but not from the live view.
    QMainArchView arch(&m_kov, "ArchView", nullptr, nullptr, {}, nullptr);
    EXPECT_NE(arch.qt_metacast("QMainViewBase"), nullptr);
    EXPECT_NE(arch.qt_metacast("QViewWidget"), nullptr);
    EXPECT_EQ(arch.qt_metacast("QMainLiveView"), nullptr);
}

TEST_F(MainViewBaseTest, ARebuiltViewComesBackFromTheProfilesFile)
{
    {
        auto view = makeView<QMainLiveView>({1200, 800});
        // Makes the left panel large, docks the right one and adds one view to it through the add
        // dialog. All of this must be written to the profile file.
        view->leftPanel()->changeSize();
        view->rightPanel()->dockPanel(true);
        AddDialogAnswer answer("StreamProbe", "Notes");
        view->rightPanel()->appendView();
        ASSERT_EQ(answer.seen, 1);
    }
    // The fixture's reconnect drops the open settings, so the next view reads what was written to
    // disk.
    reconnect();
    QFile file(m_dir.filePath("c1/main.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Each key must appear as "key=" somewhere in the file text.
    for (const char* key : {"hasSettings", "panelDocked", "panelSize", "viewUuidList", "viewSizes", "viewUuids",
                            "viewTypes", "viewTitles", "viewContexts"})
        EXPECT_TRUE(text.contains(QLatin1String(key) + "=")) << key;

    auto view = makeView<QMainLiveView>({1200, 800});
    EXPECT_TRUE(view->leftPanel()->isLarge());
    EXPECT_TRUE(view->rightPanel()->isDocked());
    // The rebuilt view has the large left panel (700), the docked right panel at 1200 - 250 = 950
    // and the central view between them, 950 - 700 = 250 wide.
    EXPECT_EQ(view->leftPanel()->geometry(), QRect(0, 0, 700, 800));
    EXPECT_EQ(view->rightPanel()->geometry(), QRect(950, 0, 250, 800));
    EXPECT_EQ(view->centralView()->geometry(), QRect(700, 0, 250, 800));
    ASSERT_EQ(view->rightPanel()->items().size(), 1);
    QMainViewPanelItem* item = view->rightPanel()->items().at(0);
    EXPECT_EQ(tabTexts(item), QStringList({"Notes"}));
    // The restored item context still says live mode (0), taken from the stored context.
    EXPECT_EQ(probes(item).at(0)->contextHash().value("archmode"), 0) << "the stored context, from the live view";
}

TEST(MainViewMetaObjects, SlotsSignalsAndTheirOrderAreTheInterface)
{
    using P = QList<QByteArray>;
    // Builds the expected entry for a private slot of QMainViewBase; the return type defaults to
    // void.
    const auto slot = [](const char* signature, P parameters = {}, const char* result = "void") {
        return ExpectedMethod{QMetaMethod::Slot, QMetaMethod::Private, signature, parameters, result};
    };
    expectOwnMethods(QMainViewBase::staticMetaObject,
                     {slot("updateWidgetsGeometry()"), slot("updateCentralWidgetGeometry()"),
                      slot("checkIfHideLeftPanel()"), slot("checkIfHideRightPanel()"), slot("checkIfHideBottomPanel()"),
                      slot("checkIfShowLeftPanel()"), slot("checkIfShowRightPanel()"), slot("checkIfShowBottomPanel()"),
                      slot("showLeftPanel()"), slot("showRightPanel()"), slot("showBottomPanel()"),
                      slot("onMouseMoved(QWidget*,QMouseEvent*)", P{"widget", "e"}),
                      slot("onMouseDragMoved(QWidget*,QDragMoveEvent*)", P{"widget", "e"}),
                      slot("onMousePressed(QWidget*,QMouseEvent*)", P{"widget", "e"}),
                      slot("onMouseEvent(QWidget*,QPoint)", P{"widget", "p"}),
                      slot("onAdminloginChanged(bool)", P{"logged"}), slot("leftPanelWidth()", {}, "int"),
                      slot("rightPanelWidth()", {}, "int"), slot("bottomPanelHeight()", {}, "int")});
    // The live and archive views add no methods of their own.
    expectOwnMethods(QMainLiveView::staticMetaObject, {});
    expectOwnMethods(QMainArchView::staticMetaObject, {});

    // Builds the expected entry for a public void signal or slot of the panel classes.
    const auto pub = [](QMetaMethod::MethodType type, const char* signature, P parameters = {}) {
        return ExpectedMethod{type, QMetaMethod::Public, signature, parameters, "void"};
    };
    expectOwnMethods(QMainViewPanel::staticMetaObject,
                     {pub(QMetaMethod::Signal, "dockedChanged()"), pub(QMetaMethod::Signal, "sizeChanged()"),
                      pub(QMetaMethod::Slot, "save()"), pub(QMetaMethod::Slot, "dockPanel(bool)", P{"docked"}),
                      pub(QMetaMethod::Slot, "changeSize()"), pub(QMetaMethod::Slot, "onShowFinished()"),
                      pub(QMetaMethod::Slot, "onHideFinished()"), pub(QMetaMethod::Slot, "appendView()"),
                      pub(QMetaMethod::Slot, "removeView(QString)", P{"uuid"}),
                      pub(QMetaMethod::Slot, "onAdminloginChanged(bool)", P{"logged"})});
    expectOwnMethods(QMainViewPanelItem::staticMetaObject,
                     {pub(QMetaMethod::Signal, "removeRequested(QString)", P{"uuid"}),
                      pub(QMetaMethod::Slot, "onCloseButton()"), pub(QMetaMethod::Slot, "onAddButton()")});
    // The tab widget classes publish no methods of their own.
    for (const QMetaObject* meta : {&QPanelItemTabWidget::staticMetaObject, &QTabWidgetEx::staticMetaObject})
        expectOwnMethods(*meta, {});
}

} // namespace
