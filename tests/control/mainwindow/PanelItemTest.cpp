// Panel items against the real view manager, administrator lock and
// per-server settings: the tab bar and tool bars, closing with and without
// the question, the context a new view inherits, and the four stored lists
// through restores with unknown, failing and short entries.
#include "GlobalSettingsInterface.h"
#include "PanelFixture.h"
#include "QMainViewPanelItem.h"
#include "QPanelItemTabWidget.h"
#include "QTabWidgetEx.h"
#include "QViewFactory.h"
#include "TestWait.h"

#include <QSignalSpy>
#include <QTabBar>
#include <QToolButton>

#include <memory>

namespace {

class PanelItemTest : public PanelFixture
{
protected:
    // Every item uses the group "item" for both local and global settings and the object name
    // "panelItem1", which removeRequested carries. The fixed size gives the tab widget room for
    // its layout.
    std::unique_ptr<QMainViewPanelItem> makeItem(int orientation = Qt::Vertical, const QVariantHash& context = {})
    {
        auto item = std::make_unique<QMainViewPanelItem>(&m_kov, "panelItem1", local("item"), global("item"), context,
                                                         orientation, nullptr);
        item->resize(300, 300);
        return item;
    }

    static QTabBar* tabBarOf(QMainViewPanelItem* item)
    {
        // Takes the first QTabBar found among the tab widget's children.
        return item->tabWidget()->findChild<QTabBar*>();
    }
};

TEST_F(PanelItemTest, TheTabBarShowsOnlyFromTwoTabs)
{
    // The item is shown so that isHidden reflects the item's own choice: the bar stays hidden with
    // zero or one tab and shows from two.
    auto item = makeItem();
    item->show();
    QTabBar* bar = tabBarOf(item.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isHidden());
    item->addView("Probe", "one", "Probe1", {});
    EXPECT_TRUE(bar->isHidden());
    item->addView("Probe", "two", "Probe2", {});
    EXPECT_FALSE(bar->isHidden());
    // Deleting a page widget removes its tab, which brings the count back to one and hides the bar
    // again.
    delete item->tabWidget()->widget(1);
    EXPECT_TRUE(bar->isHidden());

    // A bare QTabWidgetEx does not override its owner: a bar that the test hides stays hidden with
    // one tab.
    QTabWidgetEx plain;
    plain.addTab(new QWidget, "a");
    plain.tabBar()->hide();
    EXPECT_TRUE(plain.tabBar()->isHidden()) << "the owner decides";
}

TEST_F(PanelItemTest, OrientationPlacesTabsAndToolBarAndTheToolBarFollowsTheLogin)
{
    const struct
    {
        int orientation;
        QTabWidget::TabPosition tabs;
        const char* shown;
        const char* hidden;
    } cases[] = {{Qt::Horizontal, QTabWidget::West, "verticalToolBar", "horizontalToolBar"},
                 {Qt::Vertical, QTabWidget::South, "horizontalToolBar", "verticalToolBar"}};
    // For each orientation, the other side's tool bar never shows, and this side's shows only
    // while the administrator is logged in.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        // SetUp logged in, so the test logs out before each item is built to see the logged-out
        // start.
        m_admin.logOut();
        auto item = makeItem(c.orientation);
        item->show();
        QWidget* shown = item->findChild<QWidget*>(c.shown);
        QWidget* hidden = item->findChild<QWidget*>(c.hidden);
        ASSERT_TRUE(shown && hidden);
        EXPECT_EQ(item->tabWidget()->tabPosition(), c.tabs);
        EXPECT_FALSE(shown->isVisible()) << "logged out";
        ASSERT_TRUE(m_admin.logIn(QString()));
        EXPECT_TRUE(shown->isVisible());
        EXPECT_FALSE(hidden->isVisible());
        m_admin.logOut();
        EXPECT_FALSE(shown->isVisible());
        EXPECT_FALSE(hidden->isVisible());
    }
}

TEST_F(PanelItemTest, CloseAsksThePanelWithOneTabAndItselfWithTwo)
{
    auto item = makeItem();
    item->show();
    // The spy records each removeRequested, so the test can count that it fires once with one tab
    // and never with two.
    QSignalSpy removal(item.get(), &QMainViewPanelItem::removeRequested);
    auto* close = item->findChild<QToolButton*>("horizontalCloseButton");
    ASSERT_NE(close, nullptr);

    // With a single tab, the test expects no question: the item emits removeRequested with its
    // name and keeps the tab.
    item->addView("Probe", "one", "Probe1", {});
    {
        QuestionAnswer answer(QMessageBox::Ok);
        close->click();
        // Pending events get time to run, so a question shown later would still be counted.
        QTest::qWait(100);
        EXPECT_EQ(answer.seen, 0) << "the panel asks";
    }
    ASSERT_EQ(removal.size(), 1);
    EXPECT_EQ(removal.at(0).at(0).toString(), "panelItem1");
    EXPECT_EQ(item->tabWidget()->count(), 1);

    item->addView("Probe", "two", "Probe2", {});
    // Tab 0 is made current, so the close button targets "one".
    item->tabWidget()->setCurrentIndex(0);
    {
        // Cancel leaves both the tabs and the stored titles as they were.
        QuestionAnswer answer(QMessageBox::Cancel);
        close->click();
        EXPECT_EQ(answer.seen, 1);
        EXPECT_EQ(answer.title, "Remove tab");
        EXPECT_EQ(answer.text, "Are you sure you want to remove current tab?");
    }
    EXPECT_EQ(tabTexts(item.get()), QStringList({"one", "two"}));
    EXPECT_EQ(stored("item").value("viewTitles").toStringList(), QStringList({"one", "two"}));
    {
        // After Ok, all four stored lists shrink together to the remaining entry, and
        // removeRequested stays at the single earlier emission.
        QuestionAnswer answer(QMessageBox::Ok);
        close->click();
        EXPECT_EQ(answer.seen, 1);
    }
    EXPECT_EQ(tabTexts(item.get()), QStringList({"two"}));
    const QVariantHash lists = stored("item");
    EXPECT_EQ(lists.value("viewUuids").toStringList(), QStringList({"Probe2"}));
    EXPECT_EQ(lists.value("viewTypes").toStringList(), QStringList({"Probe"}));
    EXPECT_EQ(lists.value("viewTitles").toStringList(), QStringList({"two"}));
    EXPECT_EQ(lists.value("viewContexts").toList().size(), 1);
    EXPECT_EQ(removal.size(), 1);
}

TEST_F(PanelItemTest, AViewTakesTheItemsContextOnlyForWhatItsTypeUses)
{
    // "own" is the item's context. "unset" uses "" and -1, which count as not chosen, so a view
    // may take the item's value in their place.
    const QVariantHash own{{"window", "window2"}, {"archmode", 1}, {"archnum", 3}};
    const QVariantHash unset{{"window", ""}, {"archmode", -1}, {"archnum", -1}};
    // With "unset" given, each type replaces only the key its flag selects. WindowProbe gets
    // "window2", StreamProbe gets archmode 1, PlayerProbe gets archnum 3, and Probe takes nothing.
    // Keys missing from the given hash still appear in the view's context but stay invalid.
    const struct
    {
        const char* type;
        QVariantHash given;
        QVariant window;
        QVariant mode;
        QVariant number;
    } cases[] = {
        {"WindowProbe", unset, "window2", -1, -1},
        {"StreamProbe", unset, "", 1, -1},
        {"PlayerProbe", unset, "", -1, 3},
        {"Probe", unset, "", -1, -1},
        {"WindowProbe", {{"window", "window1"}}, "window1", QVariant(), QVariant()},
        // Missing numbers read as 0, a choice of its own.
        {"PlayerProbe", {}, QVariant(), QVariant(), QVariant()},
    };
    auto item = makeItem(Qt::Vertical, own);
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The names are view0, view1 and so on. The check on name() shows that each view got a
        // settings group of that name.
        const QString name = QString("view%1").arg(index++);
        item->addView(c.type, "t", name, c.given);
        PanelProbeView* view = probes(item.get()).last();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->name(), name);
        const QVariantHash context = view->contextHash();
        EXPECT_TRUE(context.contains("window") && context.contains("archmode") && context.contains("archnum"));
        EXPECT_EQ(context.value("window"), c.window);
        EXPECT_EQ(context.value("archmode"), c.mode);
        EXPECT_EQ(context.value("archnum"), c.number);
        // The last stored context matches what the view received, so the stored entry and the view
        // agree.
        EXPECT_EQ(stored("item").value("viewContexts").toList().last().toHash(), context);
    }
}

TEST_F(PanelItemTest, RestoreKeepsUnknownEntriesInPlaceFillsShortListsAndDropsFailedViews)
{
    const QVariantHash own{{"window", "window2"}};
    const QVariantHash second{{"window", "window1"}, {"archmode", 0}, {"archnum", 0}};
    // The lists are uneven: three uuids, five types, three titles and two contexts. Probe_a
    // restores. GoneView's type is unknown, so its entry is kept but not shown. Broken fails and
    // is dropped. The last two types have no uuid, so they get generated names, empty titles and
    // the item's context.
    store("item", {{"viewUuids", QStringList({"Probe_a", "Gone_b", "Broken_c"})},
                   {"viewTypes", QStringList({"Probe", "GoneView", "Broken", "WindowProbe", "Probe"})},
                   {"viewTitles", QStringList({"first", "kept", "failed"})},
                   {"viewContexts", QVariantList({QVariantHash(), second})}});
    {
        auto item = makeItem(Qt::Vertical, own);
        const QList<PanelProbeView*> views = probes(item.get());
        ASSERT_EQ(views.size(), 3);
        // Three tabs: "first", then an empty title for each entry with no stored title.
        EXPECT_EQ(tabTexts(item.get()), QStringList({"first", "", ""}));
        EXPECT_EQ(views.at(0)->name(), "Probe_a");
        EXPECT_TRUE(views.at(1)->name().startsWith("WindowProbe")) << views.at(1)->name().toStdString();
        // A generated name is the type followed by exactly 32 more characters.
        EXPECT_EQ(views.at(1)->name().size(), QString("WindowProbe").size() + 32);
        EXPECT_TRUE(views.at(2)->name().startsWith("Probe"));
        EXPECT_NE(views.at(2)->name(), "Probe_a");
        // Past the stored contexts, the item's own.
        EXPECT_EQ(views.at(1)->contextHash().value("window"), "window2");

        // After restore the item rewrote all four lists: the Broken entry is gone and every list
        // is four long.
        const QVariantHash lists = stored("item");
        EXPECT_EQ(lists.value("viewTypes").toStringList(),
                  QStringList({"Probe", "GoneView", "WindowProbe", "Probe"}));
        EXPECT_EQ(lists.value("viewUuids").toStringList(),
                  QStringList({"Probe_a", "Gone_b", views.at(1)->name(), views.at(2)->name()}));
        EXPECT_EQ(lists.value("viewTitles").toStringList(), QStringList({"first", "kept", "", ""}));
        const QVariantList contexts = lists.value("viewContexts").toList();
        ASSERT_EQ(contexts.size(), 4);
        // The unknown entry keeps its place in the lists and keeps its own context.
        EXPECT_EQ(contexts.at(1).toHash(), second) << "the unknown entry's own context stays";

        // Closing a shown tab keeps the unknown entry at its place.
        item->tabWidget()->setCurrentIndex(0);
        QuestionAnswer answer(QMessageBox::Ok);
        // Closes "first", the current tab. GoneView then becomes the first stored entry.
        item->findChild<QToolButton*>("horizontalCloseButton")->click();
        ASSERT_EQ(answer.seen, 1);
        EXPECT_EQ(stored("item").value("viewTypes").toStringList(), QStringList({"GoneView", "WindowProbe", "Probe"}));
    }

    // Once its type is there again, the kept entry comes back with its name,
    // title and context.
    ASSERT_TRUE(m_views.registerView("GoneView", "", "Gone", "", new QViewFactory<PanelProbeView>(&m_kov, 1)));
    reconnect();
    auto item = makeItem(Qt::Vertical, own);
    const QList<PanelProbeView*> views = probes(item.get());
    ASSERT_EQ(views.size(), 3);
    EXPECT_EQ(tabTexts(item.get()), QStringList({"kept", "", ""}));
    EXPECT_EQ(views.at(0)->name(), "Gone_b");
    // The context comes from the stored entry ("window1"), not from the item's own "window2".
    EXPECT_EQ(views.at(0)->contextHash().value("window"), "window1");
}

TEST_F(PanelItemTest, RestoreBringsBackNamesTitlesAndContextsUnchanged)
{
    {
        // The item lives in a block, so it is destroyed before the lists are read and the profile
        // is reconnected.
        auto item = makeItem();
        item->addView("Probe", "one", "Probe1", {});
        item->addView("StreamProbe", "two", "StreamProbe2", {{"archmode", 1}});
    }
    const QVariantHash before = stored("item");
    reconnect();
    auto item = makeItem();
    EXPECT_EQ(tabTexts(item.get()), QStringList({"one", "two"}));
    EXPECT_EQ(probes(item.get()).at(0)->name(), "Probe1");
    EXPECT_EQ(probes(item.get()).at(1)->contextHash().value("archmode"), 1);
    // Restoring with nothing changed leaves the stored lists exactly as they were.
    EXPECT_EQ(stored("item"), before);
}

TEST_F(PanelItemTest, AWriteThroughAnotherHandleReplacesTheTabs)
{
    auto item = makeItem();
    item->addView("Probe", "one", "Probe1", {});
    item->addView("Probe", "two", "Probe2", {});
    QVariantHash lists = stored("item");
    lists["viewTitles"] = QStringList({"uno", "due"});
    // This write goes through a fresh handle, not through the item's own.
    store("item", lists);
    // The item reads the group again on a later pass of the event loop.
    ASSERT_EQ_SOON(QStringList({"uno", "due"}), tabTexts(item.get()), 10000);
    // The uuids were not changed, so only the titles change and the second view keeps the name
    // Probe2.
    EXPECT_EQ(probes(item.get()).at(1)->name(), "Probe2");
    EXPECT_EQ(stored("item").value("viewUuids").toStringList(), QStringList({"Probe1", "Probe2"}));
}

} // namespace
