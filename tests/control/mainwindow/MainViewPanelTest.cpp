// Side panels against the real view manager, administrator lock and
// per-server settings: the default items per side and mode, size and dock
// toggles, items added through the add dialog and removed after the
// question, the stored state through a rebuild, the administrator's gating
// and the slide rules.
#include "GlobalSettingsInterface.h"
#include "LocalSettingsInterface.h"
#include "PanelFixture.h"
#include "QMainViewPanel.h"
#include "QMainViewPanelItem.h"
#include "QPanelItemTabWidget.h"
#include "SlideSteps.h"
#include "TestWait.h"

#include <QPointer>
#include <QSignalSpy>
#include <QSplitter>
#include <QSplitterHandle>
#include <QToolButton>

#include <memory>

namespace {

// Panels are children of a shown 1000x600 host, so their geometry and visibility are real.
class MainViewPanelTest : public PanelFixture
{
protected:
    // A panel of the side in a 1000x600 host, under the top group given.
    QMainViewPanel* makePanel(const QString& side, int archiveMode = 0, const QString& top = "main")
    {
        // The settings group is named after the side, e.g. "right" gives "rightPanel" under the
        // top group.
        const QString group = side + "Panel";
        std::unique_ptr<GlobalSettingsInterface> main(global(top));
        std::unique_ptr<LocalSettingsInterface> mainLocal(local(top));
        // The context carries the archive mode that decides, among other things, which default
        // items a first-time panel gets.
        auto* panel = new QMainViewPanel(&m_kov, "MainViewPanel." + side, mainLocal->child(group),
                                         main->child(group), {{"archmode", archiveMode}}, &m_host);
        // 250 is the small panel extent; 600 is the host's height.
        panel->setPanelGeometry(0, 0, 250, 600);
        panel->show();
        return panel;
    }

    // The types stored in each item of the panel, in splitter order.
    QStringList itemTypes(const QString& side, const QString& top = "main")
    {
        QStringList types;
        const QString path = top + "." + side + "Panel";
        // Each name in the panel's stored "viewUuidList" is a child group whose "viewTypes" list
        // is joined with "+", one string per item.
        for (const QString& name : stored(path).value("viewUuidList").toStringList())
            types << stored(path + "." + name).value("viewTypes").toStringList().join("+");
        return types;
    }

    // The host is sized and shown before any panel is made.
    void SetUp() override
    {
        PanelFixture::SetUp();
        m_host.resize(1000, 600);
        m_host.show();
    }

    QWidget m_host;
};

// Each case builds under its own top group ("case0", "case1", ...), so no stored settings exist
// and each panel is on its first use.
TEST_F(MainViewPanelTest, FirstUseGivesEachSideItsDefaultItems)
{
    const struct
    {
        const char* side;
        int archiveMode;
        QStringList types;
        bool docked;
    } cases[] = {
        {"left", 0, {"ToolboxView", "ToolAreaView"}, true},
        {"bottom", 1, {"ArchPlayerView"}, true},
        {"bottom", 0, {}, false},
        {"right", 1, {}, false},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.side) + " " + std::to_string(c.archiveMode));
        const QString top = QString("case%1").arg(run++);
        std::unique_ptr<QMainViewPanel> panel(makePanel(c.side, c.archiveMode, top));
        EXPECT_EQ(panel->items().size(), c.types.size());
        EXPECT_EQ(panel->isDocked(), c.docked);
        EXPECT_EQ(panel->isSlidOut(), !c.docked);
        EXPECT_FALSE(panel->isLarge());
        const QVariantHash values = stored(QString("%1.%2Panel").arg(top, c.side));
        // hasSettings is true only for the cases with default items, which are also the only
        // docked ones.
        EXPECT_EQ(values.value("hasSettings").toBool(), c.docked) << "saved at once when it got items";
        EXPECT_EQ(itemTypes(c.side, top), c.types);
    }

    // Stored settings without items stay empty.
    store("main.leftPanel", {{"hasSettings", true}, {"viewUuidList", QStringList()}});
    // With hasSettings present but an empty item list, no default items are created; the panel
    // stays empty and undocked.
    std::unique_ptr<QMainViewPanel> panel(makePanel("left"));
    EXPECT_TRUE(panel->isEmpty());
    EXPECT_FALSE(panel->isDocked());
}

TEST_F(MainViewPanelTest, TheLeftDefaultsShareTheHeightFourToOneWithTheirTitles)
{
    std::unique_ptr<QMainViewPanel> panel(makePanel("left"));
    // A 700-high panel, so that the four-to-one split can be measured.
    panel->setPanelGeometry(0, 0, 250, 700);
    // Lets the splitter lay out its widgets before their sizes are read.
    QTest::qWait(0);
    ASSERT_EQ(panel->splitter()->count(), 2);
    EXPECT_EQ(panel->splitter()->widget(0)->sizePolicy().verticalStretch(), 4);
    EXPECT_EQ(panel->splitter()->widget(1)->sizePolicy().verticalStretch(), 1);
    const QList<int> sizes = panel->splitter()->sizes();
    // The first item gets more than three times the second's height, from stretch factors 4 and 1.
    EXPECT_GT(sizes.at(0), 3 * sizes.at(1)) << sizes.at(0) << ":" << sizes.at(1);
    const QList<QMainViewPanelItem*> items = panel->items();
    EXPECT_EQ(stored("main.leftPanel." + items.at(0)->viewName()).value("viewTitles").toStringList(),
              QStringList({"Layouts"}));
    EXPECT_EQ(stored("main.leftPanel." + items.at(1)->viewName()).value("viewTitles").toStringList(),
              QStringList({"Toolbar"}));
}

// Each case pairs a panel with its size button and settings path; the left panel's button is
// horizontal and the bottom panel's vertical.
TEST_F(MainViewPanelTest, SizeTogglesBetween250And700AndEveryToggleSaves)
{
    std::unique_ptr<QMainViewPanel> left(makePanel("left"));
    std::unique_ptr<QMainViewPanel> bottom(makePanel("bottom"));
    const struct
    {
        QMainViewPanel* panel;
        const char* button;
        const char* path;
    } cases[] = {{left.get(), "horizontalSizeButton", "main.leftPanel"},
                 {bottom.get(), "verticalSizeButton", "main.bottomPanel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A horizontal panel is measured by its maximum height and any other by its maximum width.
        auto extent = [&] {
            return c.panel->orientation() == Qt::Horizontal ? c.panel->maximumHeight() : c.panel->maximumWidth();
        };
        QSignalSpy changes(c.panel, &QMainViewPanel::sizeChanged);
        auto* button = c.panel->findChild<QToolButton*>(c.button);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        // The icon's cache key tells whether the button's icon changed with the size.
        const qint64 small = button->icon().cacheKey();
        EXPECT_EQ(extent(), 250);
        button->click();
        EXPECT_EQ(extent(), 700);
        EXPECT_TRUE(stored(c.path).value("panelSize").toBool());
        EXPECT_NE(button->icon().cacheKey(), small);
        button->click();
        EXPECT_EQ(extent(), 250);
        EXPECT_FALSE(stored(c.path).value("panelSize").toBool());
        // Two clicks give two size changes, each stored at once: true for large (700) and false
        // for small (250).
        EXPECT_EQ(changes.size(), 2);
    }
}

// Every change is made through the panel's own buttons and dialog, then the panel is rebuilt from
// disk.
TEST_F(MainViewPanelTest, DockSizeItemsTabsAndProportionsComeBackAfterARebuild)
{
    QStringList names;
    QList<int> sizes;
    {
        std::unique_ptr<QMainViewPanel> panel(makePanel("right"));
        // The right panel has no default items, so it starts empty.
        ASSERT_TRUE(panel->isEmpty());
        QSignalSpy docked(panel.get(), &QMainViewPanel::dockedChanged);
        panel->findChild<QToolButton*>("horizontalDockButton")->click();
        EXPECT_EQ(docked.size(), 1);
        EXPECT_TRUE(panel->isDocked());
        // The size button makes the panel large, which the rebuilt panel's 700 maximum width
        // shows.
        panel->findChild<QToolButton*>("horizontalSizeButton")->click();

        {
            AddDialogAnswer answer("Probe", "Notes");
            panel->findChild<QToolButton*>("horizontalAddButton")->click();
            ASSERT_EQ(answer.seen, 1);
        }
        {
            // An empty answer cancels the dialog. The dialog is still seen once, but no item is
            // added.
            AddDialogAnswer answer("", "");
            panel->appendView();
            ASSERT_EQ(answer.seen, 1);
        }
        {
            AddDialogAnswer answer("StreamProbe", "Stream");
            panel->appendView();
        }
        ASSERT_EQ(panel->items().size(), 2) << "a cancelled dialog leaves no item";
        // A second tab in the first item, added from the item.
        QMainViewPanelItem* first = panel->items().at(0);
        {
            // The add button inside an item adds a tab to that item instead of a new item.
            AddDialogAnswer answer("WindowProbe", "Second");
            first->findChild<QToolButton*>("horizontalAddButton")->click();
            ASSERT_EQ(answer.seen, 1);
        }
        ASSERT_EQ(first->tabWidget()->count(), 2);
        panel->setPanelGeometry(0, 0, 700, 600);
        // setSizes alone does not emit QSplitter's splitterMoved, so the signal is emitted by hand
        // to make the panel store the proportions.
        panel->splitter()->setSizes({150, 400});
        emit panel->splitter()->splitterMoved(150, 1);
        sizes = panel->splitter()->sizes();
        for (QMainViewPanelItem* item : panel->items())
            names << item->viewName();
    }

    // Drops the open settings, so the rebuilt panel reads what was saved.
    reconnect();
    std::unique_ptr<QMainViewPanel> panel(makePanel("right"));
    panel->setPanelGeometry(0, 0, 700, 600);
    EXPECT_TRUE(panel->isDocked());
    EXPECT_FALSE(panel->isSlidOut());
    EXPECT_TRUE(panel->findChild<QToolButton*>("horizontalDockButton")->isChecked());
    EXPECT_EQ(panel->maximumWidth(), 700);
    const QList<QMainViewPanelItem*> items = panel->items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0)->viewName(), names.at(0));
    // Item names start with "panelItem"; the same names come back in the same order.
    EXPECT_TRUE(names.at(0).startsWith("panelItem"));
    EXPECT_EQ(tabTexts(items.at(0)), QStringList({"Notes", "Second"}));
    EXPECT_EQ(tabTexts(items.at(1)), QStringList({"Stream"}));
    EXPECT_TRUE(probes(items.at(1)).at(0)->name().startsWith("StreamProbe"));
    // The proportions come back; the pixels follow the panel's height.
    const QList<int> restored = panel->splitter()->sizes();
    ASSERT_EQ(restored.size(), 2);
    // Only the ratio must survive within 0.02, since the restored pixel sizes depend on the
    // rebuilt panel's height.
    EXPECT_NEAR(double(restored.at(0)) / (restored.at(0) + restored.at(1)),
                double(sizes.at(0)) / (sizes.at(0) + sizes.at(1)), 0.02);
}

// Panels added one by one through the add button up to the bound: the next
// click is refused with the box that names the bound before the "Add view"
// dialog opens, and the panel and its stored list stay as they were.
TEST_F(MainViewPanelTest, TheSeventeenthPanelIsRefusedBeforeItsDialog)
{
    // An empty right panel, so every item up to MaxShownItems comes from the add button.
    std::unique_ptr<QMainViewPanel> panel(makePanel("right"));
    QToolButton* add = panel->findChild<QToolButton*>("horizontalAddButton");
    ASSERT_NE(add, nullptr);
    // Each dialog is answered with the same type and a numbered title, and each click must show
    // the dialog exactly once.
    for (int i = 1; i <= QMainViewPanel::MaxShownItems; ++i) {
        AddDialogAnswer answer("Probe", QString("Panel %1").arg(i));
        add->click();
        ASSERT_EQ(answer.seen, 1) << "panel " << i;
    }
    ASSERT_EQ(panel->items().size(), QMainViewPanel::MaxShownItems);
    // Kept to check that the refused click leaves the stored list untouched.
    const QStringList stored16 = stored("main.rightPanel").value("viewUuidList").toStringList();
    ASSERT_EQ(stored16.size(), QMainViewPanel::MaxShownItems);

    // Answers the limit box with Ok and counts it; the add dialog answer counts any dialog that
    // opens.
    QuestionAnswer box(QMessageBox::Ok);
    AddDialogAnswer dialog("Probe", "Panel 17");
    add->click();
    // The bound is checked before the dialog, so the refused click opens no dialog at all.
    EXPECT_EQ(dialog.seen, 0) << "no dialog to fill in for a panel that cannot be added";
    EXPECT_EQ(box.seen, 1);
    // The box's text contains the bound's number.
    EXPECT_TRUE(box.text.contains(QString::number(QMainViewPanel::MaxShownItems))) << box.text.toStdString();
    EXPECT_EQ(panel->items().size(), QMainViewPanel::MaxShownItems);
    EXPECT_EQ(stored("main.rightPanel").value("viewUuidList").toStringList(), stored16);
}

// Two items are added so that one remains after the removal.
TEST_F(MainViewPanelTest, RemovingAnItemAsksAndSavesOnceItIsGone)
{
    std::unique_ptr<QMainViewPanel> panel(makePanel("right"));
    for (const char* title : {"a", "b"}) {
        AddDialogAnswer answer("Probe", title);
        panel->appendView();
    }
    ASSERT_EQ(panel->items().size(), 2);
    const QString first = panel->items().at(0)->viewName();
    {
        QuestionAnswer answer(QMessageBox::Ok);
        // A name that matches no item is ignored without asking.
        panel->removeView("panelItemNone");
        EXPECT_EQ(answer.seen, 0);
    }
    {
        // Cancelling the question leaves both items.
        QuestionAnswer answer(QMessageBox::Cancel);
        panel->items().at(0)->findChild<QToolButton*>("horizontalCloseButton")->click();
        EXPECT_EQ(answer.seen, 1);
        EXPECT_EQ(answer.title, "Remove view");
        EXPECT_EQ(answer.text, "Are you sure you want to remove this view?");
    }
    EXPECT_EQ(panel->items().size(), 2);
    // A QPointer turns null once the item is deleted, so its removal can be awaited.
    QPointer<QMainViewPanelItem> gone = panel->items().at(0);
    {
        QuestionAnswer answer(QMessageBox::Ok);
        gone->findChild<QToolButton*>("horizontalCloseButton")->click();
        EXPECT_EQ(answer.seen, 1);
    }
    // The item goes away on a later event-loop pass after the Ok, so the check waits.
    ASSERT_SOON(gone.isNull(), 10000);
    EXPECT_EQ(panel->items().size(), 1);
    // Once the item is gone, the stored list holds only the remaining item's name.
    EXPECT_EQ(stored("main.rightPanel").value("viewUuidList").toStringList(),
              QStringList({panel->items().at(0)->viewName()}));
}

TEST_F(MainViewPanelTest, AWriteThroughAnotherHandleReplacesTheItems)
{
    std::unique_ptr<QMainViewPanel> panel(makePanel("right"));
    for (const char* title : {"a", "b"}) {
        AddDialogAnswer answer("Probe", title);
        panel->appendView();
    }
    ASSERT_EQ(panel->items().size(), 2);
    const QString second = panel->items().at(1)->viewName();
    // The stored group is rewritten through the fixture's own handle: only the second item is
    // kept, and the panel is marked docked.
    QVariantHash values = stored("main.rightPanel");
    values["viewUuidList"] = QStringList({second});
    values["panelDocked"] = true;
    store("main.rightPanel", values);
    // The panel reads the group again on a later pass of the event loop.
    ASSERT_SOON(panel->isDocked(), 10000);
    ASSERT_EQ(panel->items().size(), 1);
    EXPECT_EQ(panel->items().at(0)->viewName(), second);
    EXPECT_EQ(tabTexts(panel->items().at(0)), QStringList({"b"}));
}

// The left panel's two default items give the splitter a handle between them (index 1).
TEST_F(MainViewPanelTest, LoggedOutTheHandlesAreDisabledAndTheAddButtonsHidden)
{
    std::unique_ptr<QMainViewPanel> panel(makePanel("left"));
    ASSERT_EQ(panel->splitter()->count(), 2);
    // Formats the handle's enabled state and the add button's visibility as 1 or 0, so both are
    // compared at once.
    const auto state = [&] {
        return QString("handle %1, add %2")
            .arg(panel->splitter()->handle(1)->isEnabled())
            .arg(panel->findChild<QToolButton*>("horizontalAddButton")->isVisible());
    };
    // The fixture starts logged in, so both are on; logout turns both off and login turns them on
    // again.
    EXPECT_EQ(state(), "handle 1, add 1");
    m_admin.logOut();
    EXPECT_EQ(state(), "handle 0, add 0");
    ASSERT_TRUE(m_admin.logIn(QString()));
    EXPECT_EQ(state(), "handle 1, add 1");
    // Docking and size stay with every operator.
    m_admin.logOut();
    EXPECT_TRUE(panel->findChild<QToolButton*>("horizontalDockButton")->isVisible());
    EXPECT_TRUE(panel->findChild<QToolButton*>("horizontalSizeButton")->isVisible());
}

// The panel sits just outside the right edge of the 1000-wide host, so "out" is x 1000 and "in" is
// 1000 - 250 = 750.
TEST_F(MainViewPanelTest, SlidesFollowTheirRules)
{
    std::unique_ptr<QMainViewPanel> panel(makePanel("right"));
    panel->setPanelGeometry(1000, 0, 250, 600);
    const QPoint in(750, 0);
    const QPoint out(1000, 0);

    // Empty and logged out: never in.
    m_admin.logOut();
    // An empty panel does not slide in while logged out, so it stays at the out position and still
    // counts as slid out.
    panel->slideIn(in);
    QTest::qWait(400);
    EXPECT_EQ(panel->pos(), out);
    EXPECT_TRUE(panel->isSlidOut());

    ASSERT_TRUE(m_admin.logIn(QString()));
    panel->slideIn(in);
    // Right after the call the panel still counts as slid out; the flag clears only when the show
    // animation ends.
    EXPECT_TRUE(panel->isSlidOut()) << "shown only once the animation ends";
    ASSERT_SOON(!panel->isSlidOut(), 10000);
    EXPECT_EQ(panel->pos(), in);

    // Animated out, then in again from wherever it stands, and the other way.
    SlideSteps steps(panel.get());
    // The false argument asks for the animated slide; the recorded steps prove it moved through
    // the positions between.
    panel->slideOut(out, false);
    EXPECT_SOON(steps.passedBetween(in, out), 10000) << "a slide, not a jump";
    panel->slideIn(in);
    ASSERT_SOON(panel->pos() == in, 10000);
    // Waiting past the point where the interrupted hide would have ended checks that it no longer
    // sets the slid-out state.
    QTest::qWait(50);
    EXPECT_FALSE(panel->isSlidOut()) << "the hide animation was stopped before it ended";
    // The true argument moves the panel out at once, without animation.
    panel->slideOut(out, true);
    EXPECT_EQ(panel->pos(), out);
    EXPECT_TRUE(panel->isSlidOut());
    // A show started and then replaced by an animated hide after 100 ms. The extra wait checks
    // that the stopped show does not bring the panel back in.
    panel->slideIn(in);
    QTest::qWait(100);
    panel->slideOut(out, false);
    ASSERT_SOON(panel->pos() == out, 10000);
    QTest::qWait(400);
    EXPECT_EQ(panel->pos(), out) << "the show animation was stopped before it ended";
    EXPECT_TRUE(panel->isSlidOut());

    // A docked panel never slides out.
    panel->slideIn(in);
    ASSERT_SOON(!panel->isSlidOut(), 10000);
    // Once docked, neither the instant nor the animated slideOut moves the panel from the in
    // position.
    panel->dockPanel(true);
    panel->slideOut(out, true);
    panel->slideOut(out, false);
    QTest::qWait(400);
    EXPECT_EQ(panel->pos(), in);
    EXPECT_FALSE(panel->isSlidOut());
}

} // namespace
