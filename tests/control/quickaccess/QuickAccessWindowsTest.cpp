// The quick access lists of the control's windows, tabs and layouts: what
// each shows and what choosing a row does to the windows.
#include "LayoutFixture.h"
#include "MainApplicationWindowInterface.h"
#include "QQuickAccessItemCurrentTab.h"
#include "QQuickAccessItemCurrentWindow.h"
#include "QQuickAccessItemLayouts.h"
#include "QQuickAccessItemMonitors.h"
#include "QWindowManager.h"
#include "QWindowState.h"
#include "QuickAccessRows.h"
#include "TestKov.h"
#include "TestWait.h"

#include <QDomDocument>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A window with tabs, as the control's main windows offer them.
class TabbedWindow : public QWidget, public MainApplicationWindowInterface
{
    Q_OBJECT
    Q_INTERFACES(MainApplicationWindowInterface)

public:
    // The tab names handed to the quick access list; each test fills it before building the list.
    QStringList tabs;
    // The last tab the list chose; -1 means none has been chosen yet, and a rejected row leaves it
    // unchanged.
    int current = -1;

    QStringList tabList() override { return tabs; }
    void setCurrTab(int tab) override { current = tab; }
    int currTab() override { return current; }
    void setAutoShowPanels(bool) override {}
};

class QuickAccessWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The one manager fills both slots of the test core object before any quick access item in
        // a test is built from it.
        m_kov.parts.windowManager = &m_windows;
        m_kov.parts.windows = &m_windows;
    }

    TestKov m_kov;
    // Declared after m_kov, so the core object it is given already exists when this member is
    // constructed.
    QWindowManager m_windows{&m_kov, nullptr};
};

class QuickAccessLayoutsTest : public LayoutFixture
{
};

} // namespace

TEST_F(QuickAccessWindowsTest, WindowListsChooseTheCurrentWindowAndShowOrMinimiseIt)
{
    QWidget first;
    // The "title" property becomes the row's text, as the check on texts.first() shows.
    first.setProperty("title", "Main monitor");
    first.resize(200, 100);
    first.show();
    QWidget second;
    ASSERT_TRUE(m_windows.addWindow("window1", {}, &first));
    // Registered without a window: it has no row, and the rows after it
    // still name their own windows.
    ASSERT_TRUE(m_windows.addWindow("window2", {}, nullptr));
    ASSERT_TRUE(m_windows.addWindow("window3", {}, &second));

    QQuickAccessItemCurrentWindow current(&m_kov);
    QQuickAccessItemMonitors monitors(&m_kov);
    const QuickAccessRows rows = listRows(current);
    EXPECT_EQ(QStringList({"window1", "window3"}), rows.objects);
    EXPECT_EQ("Main monitor", rows.texts.first());
    EXPECT_EQ(rows.objects, listRows(monitors).objects);

    struct Case
    {
        const char* what;
        int row;
        bool acted;
        QString current;
    };
    // The cases run in order and share the manager's state: each rejected row leaves window1
    // current, as the case before them chose it.
    const Case cases[] = {
        {"row 2 is window3", 1, true, "window3"},
        {"row 1 is window1", 0, true, "window1"},
        {"row 3 is past the list", 2, false, "window1"},
        {"a negative row", -1, false, "window1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // invoke answers whether the row did anything; rows are zero-based, so index 2 is already
        // past the two-row list.
        EXPECT_EQ(c.acted, current.invoke(c.row));
        EXPECT_EQ(c.current, m_windows.current());
    }
    EXPECT_EQ("Set current window", current.title());
    EXPECT_EQ("monitor", current.id());

    // Choosing a shown window minimises it; choosing it again shows it.
    EXPECT_TRUE(monitors.invoke(0));
    // windowState is a set of flags: minimising adds Qt::WindowMinimized to whatever else is set,
    // so it is tested with a mask.
    EXPECT_TRUE(first.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(monitors.invoke(0));
    EXPECT_FALSE(first.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(first.isVisible());
    EXPECT_FALSE(monitors.invoke(2));
    EXPECT_EQ("Show window", monitors.title());
}

TEST_F(QuickAccessWindowsTest, TabListReachesTheCurrentWindowsTabs)
{
    TabbedWindow tabbed;
    tabbed.tabs = QStringList({"Live", "Archive", "Map"});
    QWidget plain;
    ASSERT_TRUE(m_windows.addWindow("window1", {}, &tabbed));
    ASSERT_TRUE(m_windows.addWindow("window2", {}, &plain));
    m_windows.setCurrent("window1");

    QQuickAccessItemCurrentTab tabs(&m_kov);
    const QuickAccessRows rows = listRows(tabs);
    // Each row's object is "tab", the tab index, a dot and the window's name; the row's text is
    // the tab name itself.
    EXPECT_EQ(QStringList({"tab0.window1", "tab1.window1", "tab2.window1"}), rows.objects);
    EXPECT_EQ(tabbed.tabs, rows.texts);
    EXPECT_EQ(QStringList({"tab", "tab", "tab"}), rows.icons);
    // Again in order: the out-of-range rows 3 and -1 leave the tab at 0, which the row before them
    // set.
    const struct
    {
        int row;
        bool acted;
        int tab;
    } cases[] = {{2, true, 2}, {0, true, 0}, {3, false, 0}, {-1, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(c.acted, tabs.invoke(c.row));
        EXPECT_EQ(c.tab, tabbed.current);
    }

    // A current window without tabs lists nothing.
    m_windows.setCurrent("window2");
    // window2 is a plain QWidget that does not offer tabs, so the list is empty and row 0 is
    // rejected.
    EXPECT_TRUE(listRows(tabs).objects.isEmpty());
    EXPECT_FALSE(tabs.invoke(0));
    EXPECT_EQ("tab", tabs.id());
}

TEST_F(QuickAccessLayoutsTest, LayoutListIsTheWholeTreeFlatAndShowsTheChoiceInTheCurrentWindow)
{
    // The fixture's layout manager and a window manager of this test's own are wired into the core
    // object before the layout list is built.
    startManager();
    m_kov.parts.gridLayoutManager = m_manager.get();
    QWindowManager windows(&m_kov, nullptr);
    m_kov.parts.windowManager = &windows;
    m_kov.parts.windows = &windows;
    QWidget window;
    ASSERT_TRUE(windows.addWindow("window1", {}, &window));
    windows.setCurrent("window1");

    // Group g holds layout a and group s (layouts b and c), then layout d.
    ASSERT_EQ("layoutGroup.g", m_manager->addGroup("g", "G", ""));
    ASSERT_EQ("layout.a", m_manager->addLayout("a", "layout.grid2x2c4", "A", 10, "layoutGroup.g"));
    ASSERT_EQ("layoutGroup.s", m_manager->addGroup("s", "S", "layoutGroup.g"));
    ASSERT_EQ("layout.b", m_manager->addLayout("b", "layout.grid2x2c4", "B", 20, "layoutGroup.s"));
    ASSERT_EQ("layout.c", m_manager->addLayout("c", "layout.grid3x3c9", "C", 30, "layoutGroup.s"));
    ASSERT_EQ("layout.d", m_manager->addLayout("d", "layout.grid2x2c4", "D", 40, "layoutGroup.g"));
    QDomDocument tree;
    QDomElement root = tree.createElement("root");
    tree.appendChild(root);
    m_manager->appendTree(root);
    // The top object of the tree is read from the manager's own output rather than named here.
    const QString top = root.firstChildElement("item").attribute("object");
    // Depth first: each group comes before its contents, so s sits between a and b, and d follows
    // c.
    const QStringList expected = {top, "layoutGroup.g", "layout.a", "layoutGroup.s", "layout.b", "layout.c",
                                  "layout.d"};

    QQuickAccessItemLayouts layouts(&m_kov);
    const QuickAccessRows rows = listRows(layouts);
    EXPECT_EQ(expected, rows.objects);
    EXPECT_EQ("Set current layout", layouts.title());
    EXPECT_EQ("layout", layouts.id());

    const int last = expected.size() - 1;
    // Choosing a row sets the current window's view to that row's object, whether the row is a
    // layout or a group.
    EXPECT_TRUE(layouts.invoke(last));
    EXPECT_EQ(expected.at(last), windows.windowState("window1")->view());
    EXPECT_TRUE(layouts.invoke(0));
    EXPECT_EQ(expected.at(0), windows.windowState("window1")->view());
    // Rows past either end are refused and leave the view as the last accepted choice set it.
    EXPECT_FALSE(layouts.invoke(last + 1));
    EXPECT_FALSE(layouts.invoke(-1));
    EXPECT_EQ(expected.at(0), windows.windowState("window1")->view());
}

#include "QuickAccessWindowsTest.moc"
