// The tabbed main view against the real view manager, settings and
// administrator lock, with probe views standing in for the tab types: the
// default tabs, what comes back from stored lists, the operator's add,
// rename, move and remove, the context menu and the undocked header's hover.
#include "ModalDriver.h"
#include "PanelFixture.h"
#include "QMainViewHeader.h"
#include "QMainViewWidget.h"
#include "QViewFactory.h"
#include "TestWait.h"

#include <QAbstractButton>
#include <QCursor>
#include <QElapsedTimer>
#include <QMouseEvent>
#include "GlobalSettingsInterface.h"
#include "LocalSettingsInterface.h"
#include <QRegularExpression>
#include <QTimer>
#include <QContextMenuEvent>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

#include <memory>

namespace {

// Exercises QMainViewWidget against the fixture's view registry, settings store and admin lock.
// Each test seeds settings under window1.MainView with store(), builds the widget through
// makeView(), and drives it through its actions, its tab bar, modal answerers or direct slot
// calls. It then reads back what the widget wrote with storedMain() or stored(). SetUp registers
// four probe types before every test, so a stored tab's type alone decides whether it can be
// shown. Where a test destroys a view, calls reconnect() and builds another, it checks that what
// was saved outlives the widget.
class MainViewWidgetTest : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        // Each flag value goes unchanged to the probe factory; the tests on added tabs depend on
        // how these values complete a new tab's context, so changing one changes those
        // expectations. PluginView and Broken are deliberately left out here, so tests can store
        // tabs whose type has no view.
        const struct
        {
            const char* type;
            int flags;
        } types[] = {{"LiveView", 4}, {"ArchView", 36}, {"ConfigView", 4}, {"LogView", 7}};
        for (const auto& t : types)
            ASSERT_TRUE(m_views.registerView(t.type, "Main", t.type, "", new QViewFactory<PanelProbeView>(&m_kov, t.flags)));
    }

    // The frame-level interfaces live only for this call; only their MainView children reach the
    // widget. The default context is ownContext(), which the tests compare tab contexts against.
    std::unique_ptr<QMainViewWidget> makeView(const QVariantHash& context = ownContext())
    {
        std::unique_ptr<LocalSettingsInterface> frameLocal(local("window1"));
        std::unique_ptr<GlobalSettingsInterface> frameGlobal(global("window1"));
        auto view = std::make_unique<QMainViewWidget>(&m_kov, "MainView", frameLocal->child("MainView"),
                                                      frameGlobal->child("MainView"), context, nullptr);
        // The geometry checks depend on 1000x600: a docked header takes rows 0 to 53, leaving the
        // pages 600 - 54 = 546 rows, or all 600 when undocked. Showing the widget is what lays out
        // these geometries.
        view->resize(1000, 600);
        view->show();
        return view;
    }

    static QVariantHash ownContext()
    {
        // The default tabs, and any stored tab without an entry in tabContexts, are expected to
        // carry exactly this hash.
        return {{"window", "window1"}, {"archnum", 0}, {"archmode", 0}};
    }

    // This is the shared group the widget saves its tab list, types, labels, contexts and dock
    // state into.
    QVariantHash storedMain() { return stored("window1.MainView"); }

    // The machine-local group window1.MainView.<tab>.
    std::unique_ptr<LocalSettingsInterface> localTab(const QString& tab)
    {
        std::unique_ptr<LocalSettingsInterface> frame(local("window1"));
        std::unique_ptr<LocalSettingsInterface> main(frame->child("MainView"));
        return std::unique_ptr<LocalSettingsInterface>(main->child(tab));
    }

    // Tabs are compared by the "id" value each tab carries, not by their text, because the text
    // can be renamed or emptied.
    static QStringList ids(QMainViewWidget* view)
    {
        QStringList found;
        for (int i = 0; i < view->tabBar()->count(); ++i)
            found << tabValue(view->tabBar(), i, "id").toString();
        return found;
    }

    // The page of each tab, in tab order, is the probe made for its id.
    static void expectPagesFollowTabs(QMainViewWidget* view)
    {
        // An ASSERT in a helper leaves only the helper, but it stops the loop from indexing pages
        // that do not exist.
        ASSERT_EQ(view->pages()->count(), view->tabBar()->count());
        for (int i = 0; i < view->pages()->count(); ++i) {
            auto* probe = qobject_cast<PanelProbeView*>(view->pages()->widget(i));
            ASSERT_TRUE(probe);
            EXPECT_EQ(probe->name(), tabValue(view->tabBar(), i, "id").toString()) << i;
        }
    }
};

// With nothing stored, three default tabs appear and are written to settings at once, before the
// operator does anything.
TEST_F(MainViewWidgetTest, FirstUseMakesTheDefaultTabsAndSavesThemAtOnce)
{
    auto view = makeView();
    EXPECT_EQ(view->tabTitles(), QStringList({"Live view", "Browse archive", "Application settings"}));
    EXPECT_EQ(ids(view.get()), QStringList({"tab_live", "tab_arch", "tab_config"}));
    EXPECT_EQ(tabValue(view->tabBar(), 1, "type").toString(), "ArchView");
    EXPECT_EQ(tabValue(view->tabBar(), 1, "context").toHash(), ownContext());
    expectPagesFollowTabs(view.get());
    EXPECT_EQ(view->currentTab(), 0);

    const QVariantHash saved = storedMain();
    EXPECT_EQ(saved.value("tabNames").toStringList(), QStringList({"tab_live", "tab_arch", "tab_config"}));
    EXPECT_EQ(saved.value("tabTypes").toHash().value("tab_config").toString(), "ConfigView");
    EXPECT_EQ(saved.value("tabLabels").toHash().value("tab_live").toString(), "Live view");
    EXPECT_EQ(saved.value("tabContexts").toHash().value("tab_arch").toHash(), ownContext());
    EXPECT_TRUE(saved.value("headerDocked").toBool());

    // The header sits on top, the pages below it.
    EXPECT_EQ(view->header()->geometry(), QRect(0, 0, 1000, 54));
    EXPECT_EQ(view->pages()->geometry(), QRect(0, 54, 1000, 546));
    // Selecting a tab must switch the stacked page to the same index.
    view->setCurrentTab(2);
    EXPECT_EQ(view->pages()->currentIndex(), 2);
}

TEST_F(MainViewWidgetTest, StoredTabsComeBackInOrderAndAMissingContextTakesTheViewsOwn)
{
    const QVariantHash archContext{{"window", "window1"}, {"archnum", 3}, {"archmode", 1}};
    // tabX has no tabContexts entry, so it must fall back to ownContext(). headerDocked false
    // means the pages take the full 600 rows.
    store("window1.MainView", {{"tabNames", QStringList({"tab_arch", "tabX"})},
                               {"tabTypes", QVariantHash{{"tab_arch", "ArchView"}, {"tabX", "ConfigView"}}},
                               {"tabLabels", QVariantHash{{"tab_arch", "Archive"}, {"tabX", "Settings"}}},
                               {"tabContexts", QVariantHash{{"tab_arch", archContext}}},
                               {"headerDocked", false}});
    auto view = makeView();
    EXPECT_EQ(view->tabTitles(), QStringList({"Archive", "Settings"}));
    EXPECT_EQ(ids(view.get()), QStringList({"tab_arch", "tabX"}));
    EXPECT_EQ(tabValue(view->tabBar(), 0, "context").toHash(), archContext);
    EXPECT_EQ(tabValue(view->tabBar(), 1, "context").toHash(), ownContext());
    // This checks that the page itself received the fallback context, not only the data stored on
    // the tab.
    EXPECT_EQ(qobject_cast<PanelProbeView*>(view->pages()->widget(1))->contextHash(), ownContext());
    expectPagesFollowTabs(view.get());
    EXPECT_FALSE(view->isHeaderDocked());
    EXPECT_EQ(view->pages()->geometry(), QRect(0, 0, 1000, 600));
}

// Far more tabs than a tab bar can show, as a damaged file may list: the
// first are shown, the others are written back unchanged, in order, through
// every save.
TEST_F(MainViewWidgetTest, AStoredTabListShowsItsFirstTabsAndKeepsTheOthersThroughSaves)
{
    const int shown = QMainViewWidget::MaxShownTabs;
    // Sixteen tabs beyond the bound, all of a registered type, so only the bound keeps the later
    // ones hidden.
    const int stored = shown + 16;
    QStringList names;
    QVariantHash types;
    QVariantHash labels;
    QVariantHash contexts;
    for (int i = 0; i < stored; ++i) {
        const QString id = QString("t%1").arg(i);
        names << id;
        types.insert(id, "ConfigView");
        labels.insert(id, QString("Tab %1").arg(i));
        contexts.insert(id, QVariantHash{{"window", QString("w%1").arg(i)}});
    }
    store("window1.MainView", {{"tabNames", names}, {"tabTypes", types}, {"tabLabels", labels},
                               {"tabContexts", contexts}});
    // The log is cleared so that the count below sees only what this construction reports.
    m_kov.testLog.clear();
    QStringList expected = names;
    {
        auto view = makeView();
        const QStringList titles = view->tabTitles();
        ASSERT_EQ(shown, titles.size());
        EXPECT_EQ("Tab 0", titles.first());
        EXPECT_EQ(QString("Tab %1").arg(shown - 1), titles.last());
        // A single log message mentioning the stored count is expected, so the oversize list is
        // reported once.
        EXPECT_EQ(1, m_kov.testLog.count(QString::number(stored))) << m_kov.testLog.messages().join('\n').toStdString();
        // The operator moves a tab: the shown ones follow, the others stay
        // after them.
        view->tabBar()->moveTab(2, shown - 1);
        // The expected list mirrors the move. t2 lands at shown - 1 and t3 up to t(shown-1) shift
        // down by one, while t(shown) and later stay after them unchanged.
        expected.move(2, shown - 1);
        EXPECT_EQ(expected.mid(0, shown), ids(view.get()));
        // The move saves at once, while the view is still alive.
        EXPECT_EQ(expected, storedMain().value("tabNames").toStringList());
    }
    reconnect();
    const QVariantHash saved = storedMain();
    EXPECT_EQ(expected, saved.value("tabNames").toStringList());
    // The whole hashes are compared, so no entry for an unshown tab may be dropped or altered by a
    // save.
    EXPECT_EQ(types, saved.value("tabTypes").toHash());
    EXPECT_EQ(labels, saved.value("tabLabels").toHash());
    EXPECT_EQ(contexts, saved.value("tabContexts").toHash());
    auto view = makeView();
    EXPECT_EQ(expected.mid(0, shown), ids(view.get()));
}

// A tab whose type is not registered this time is kept, unshown, and written
// back at its place; a tab without a type or whose view fails is dropped.
TEST_F(MainViewWidgetTest, ATabOfAnUnregisteredTypeIsKeptAtItsPlaceAcrossSaves)
{
    const QVariantHash goneContext{{"window", "window7"}};
    // Of the five entries, only a and c have a registered type. gone must survive unshown with its
    // type, label and context, while broken and untyped must not appear in the saved list.
    store("window1.MainView",
          {{"tabNames", QStringList({"a", "gone", "broken", "c", "untyped"})},
           {"tabTypes", QVariantHash{{"a", "LiveView"}, {"gone", "PluginView"}, {"broken", "Broken"}, {"c", "LogView"}}},
           {"tabLabels", QVariantHash{{"a", "A"}, {"gone", "Plug-in"}, {"broken", "B"}, {"c", "C"}, {"untyped", "U"}}},
           {"tabContexts", QVariantHash{{"gone", goneContext}}}});
    {
        auto view = makeView();
        EXPECT_EQ(ids(view.get()), QStringList({"a", "c"}));
        // Changing the dock state forces a save while gone is unshown. The saved list below must
        // still hold gone between a and c.
        view->setHeaderDocked(false);
    }
    const QVariantHash saved = storedMain();
    EXPECT_EQ(saved.value("tabNames").toStringList(), QStringList({"a", "gone", "c"}));
    EXPECT_EQ(saved.value("tabTypes").toHash().value("gone").toString(), "PluginView");
    EXPECT_EQ(saved.value("tabLabels").toHash().value("gone").toString(), "Plug-in");
    EXPECT_EQ(saved.value("tabContexts").toHash().value("gone").toHash(), goneContext);
    EXPECT_FALSE(saved.value("tabTypes").toHash().contains("broken"));
    EXPECT_FALSE(saved.value("headerDocked").toBool());

    // Once the type is back, the tab shows at its place again.
    ASSERT_TRUE(m_views.registerView("PluginView", "Main", "PluginView", "", new QViewFactory<PanelProbeView>(&m_kov, 4)));
    auto view = makeView();
    EXPECT_EQ(view->tabTitles(), QStringList({"A", "Plug-in", "C"}));
    EXPECT_EQ(tabValue(view->tabBar(), 1, "context").toHash(), goneContext);
}

TEST_F(MainViewWidgetTest, WhenNoStoredTabShowsTheDefaultsComeAndKeptEntriesFollowThem)
{
    // The only stored tab cannot be shown, so the defaults are created. The kept entry is saved
    // after them, not dropped.
    store("window1.MainView", {{"tabNames", QStringList({"gone"})},
                               {"tabTypes", QVariantHash{{"gone", "PluginView"}}},
                               {"tabLabels", QVariantHash{{"gone", "Plug-in"}}}});
    auto view = makeView();
    EXPECT_EQ(ids(view.get()), QStringList({"tab_live", "tab_arch", "tab_config"}));
    EXPECT_EQ(storedMain().value("tabNames").toStringList(),
              QStringList({"tab_live", "tab_arch", "tab_config", "gone"}));
}

// The default tabs stand in front of the kept entries: they are stored only
// while every kept entry still lies within what a start shows.
TEST_F(MainViewWidgetTest, DefaultTabsThatWouldPushKeptTabsPastTheBoundShowButAreNotStored)
{
    const int bound = QMainViewWidget::MaxShownTabs;
    // Three defaults stand in front of the kept entries. With kept = bound - 3 the total is
    // exactly bound, so the defaults are stored. With kept = bound - 2 the total is bound + 1, so
    // only the kept names are stored.
    for (const int kept : {bound - 3, bound - 2}) {
        SCOPED_TRACE(kept);
        QStringList names;
        QVariantHash types;
        for (int i = 0; i < kept; ++i) {
            names << QString("k%1").arg(i);
            types.insert(names.last(), "PluginView");
        }
        store("window1.MainView", {{"tabNames", names}, {"tabTypes", types}});
        const QStringList defaults{"tab_live", "tab_arch", "tab_config"};
        {
            auto view = makeView();
            EXPECT_EQ(defaults, ids(view.get()));
            // Moving the current tab to the front forces a save. Where the defaults are stored,
            // the expected order is tab_config, tab_live, tab_arch.
            view->setCurrentTab(2);
            view->tabBar()->moveTab(2, 0);
        }
        const QStringList stored = storedMain().value("tabNames").toStringList();
        if (kept + 3 <= bound) {
            EXPECT_TRUE(QStringList({"tab_config", "tab_live", "tab_arch"}) + names == stored) << stored.size();
            continue;
        }
        EXPECT_TRUE(names == stored) << stored.size();
        // Once their type is back, every stored tab shows.
        ASSERT_TRUE(m_views.registerView("PluginView", "Main", "PluginView", "",
                                         new QViewFactory<PanelProbeView>(&m_kov, 4)));
        auto view = makeView();
        // These bound - 2 tabs fit within the bound, so every one of them shows and no default tab
        // is added.
        EXPECT_TRUE(names == ids(view.get())) << view->tabBar()->count();
    }
}

// A kept tab stays just before the shown tab it stood before, or before the
// one that followed that tab once it is moved away or removed.
TEST_F(MainViewWidgetTest, KeptTabsKeepTheirPlaceWhenOtherTabsMoveOrGo)
{
    store("window1.MainView",
          {{"tabNames", QStringList({"a", "k1", "b", "c", "k2"})},
           {"tabTypes", QVariantHash{{"a", "LiveView"}, {"k1", "PluginView"}, {"b", "ArchView"}, {"c", "LogView"},
                                     {"k2", "PluginView"}}},
           {"tabLabels", QVariantHash{{"a", "A"}, {"k1", "K1"}, {"b", "B"}, {"c", "C"}, {"k2", "K2"}}}});
    // k1 and k2 have the unregistered PluginView type, so only a, b and c show, and k1 is anchored
    // before b.
    auto view = makeView();
    ASSERT_EQ(ids(view.get()), QStringList({"a", "b", "c"}));

    // After moving a after c, the shown order is b, c, a. k1 still precedes b, and k2, which
    // preceded no shown tab, stays last.
    view->tabBar()->moveTab(0, 2);
    EXPECT_EQ(storedMain().value("tabNames").toStringList(), QStringList({"k1", "b", "c", "a", "k2"}));
    view->tabBar()->moveTab(2, 0);
    EXPECT_EQ(storedMain().value("tabNames").toStringList(), QStringList({"a", "k1", "b", "c", "k2"}));
    // With a, c, b shown, k1 follows b to its new place after c.
    view->tabBar()->moveTab(2, 1);
    EXPECT_EQ(storedMain().value("tabNames").toStringList(), QStringList({"a", "c", "k1", "b", "k2"}));

    view->setCurrentTab(0);
    {
        // QuestionAnswer presses Ok on the confirmation box, and seen counts how many boxes it
        // answered.
        QuestionAnswer ok(QMessageBox::Ok);
        view->removeTabAction()->trigger();
        ASSERT_EQ(ok.seen, 1);
    }
    EXPECT_EQ(storedMain().value("tabNames").toStringList(), QStringList({"c", "k1", "b", "k2"}));
    // After removing a, the shown tabs are c and b, so index 1 is b. Removing it leaves k1 with no
    // shown tab after it, and k1 keeps its place before k2.
    view->setCurrentTab(1);
    {
        QuestionAnswer ok(QMessageBox::Ok);
        view->removeTabAction()->trigger();
        ASSERT_EQ(ok.seen, 1);
    }
    EXPECT_EQ(storedMain().value("tabNames").toStringList(), QStringList({"c", "k1", "k2"}));
}

TEST_F(MainViewWidgetTest, AddedTabsGetANewIdTheirContextCompletedByFlagsAndComeBack)
{
    {
        auto view = makeView();
        {
            // AddDialogAnswer fills in the type and label in the add dialog. This first tab goes
            // to index 3, and the ArchView tab added next goes to index 4.
            AddDialogAnswer answer("LogView", "Logs");
            view->newTabAction()->trigger();
            EXPECT_EQ(answer.seen, 1);
        }
        {
            AddDialogAnswer answer("ArchView", "Archive 2");
            view->newTabAction()->trigger();
        }
        {
            // An empty choice counts as cancelling: the dialog is still seen once, but no tab is
            // added, so the count stays 3 + 2 = 5.
            AddDialogAnswer cancel("", "");
            view->newTabAction()->trigger();
            EXPECT_EQ(cancel.seen, 1);
        }
        ASSERT_EQ(view->tabBar()->count(), 5);
        const QString id = tabValue(view->tabBar(), 3, "id").toString();
        // A new id is "tab" followed by 32 hex digits, so it cannot collide with the default ids.
        EXPECT_TRUE(QRegularExpression("^tab[0-9a-fA-F]{32}$").match(id).hasMatch()) << id.toStdString();
        EXPECT_EQ(view->tabBar()->tabText(3), "Logs");
        // The log view has none of the flags: its context stays as chosen.
        const QVariantHash logs = tabValue(view->tabBar(), 3, "context").toHash();
        // An unset window reads back as an empty string and an unset archnum as -1, meaning the
        // flags registered for LogView added nothing from the view's context.
        EXPECT_EQ(logs.value("window").toString(), "");
        EXPECT_EQ(logs.value("archnum").toInt(), -1);
        // The archive browser has only the player flag: "archnum" comes from
        // the view, the rest stays unset.
        const QVariantHash arch = tabValue(view->tabBar(), 4, "context").toHash();
        // archnum 0 is the value from ownContext(), while archmode and window stay unset under
        // ArchView's flags.
        EXPECT_EQ(arch.value("archnum").toInt(), 0);
        EXPECT_EQ(arch.value("archmode").toInt(), -1);
        EXPECT_EQ(arch.value("window").toString(), "");
        expectPagesFollowTabs(view.get());
    }
    reconnect();
    // Added tabs come back after the defaults, in the order they were added, and the unset
    // archmode is still -1.
    auto view = makeView();
    EXPECT_EQ(view->tabTitles(),
              QStringList({"Live view", "Browse archive", "Application settings", "Logs", "Archive 2"}));
    EXPECT_EQ(tabValue(view->tabBar(), 4, "context").toHash().value("archmode").toInt(), -1);
}

TEST_F(MainViewWidgetTest, RenamingSavesAtOnceAndAcceptsAnEmptyName)
{
    auto view = makeView();
    view->setCurrentTab(1);
    for (const QString& name : {QString("Recordings"), QString()}) {
        QString shown;
        // The driver answers the dialog when it opens. The empty second pass checks that an empty
        // label is stored as empty, not replaced by a default.
        ModalDriver<QInputDialog> answer([&](QInputDialog* dialog) {
            shown = dialog->textValue();
            dialog->setTextValue(name);
            dialog->accept();
        });
        view->editTabAction()->trigger();
        EXPECT_EQ(view->tabBar()->tabText(1), name);
        EXPECT_EQ(storedMain().value("tabLabels").toHash().value("tab_arch").toString(), name);
    }
    // Rejecting must leave the previous, empty label, even though the dialog's text was changed.
    ModalDriver<QInputDialog> cancel([](QInputDialog* dialog) {
        dialog->setTextValue("never");
        dialog->reject();
    });
    view->editTabAction()->trigger();
    EXPECT_EQ(view->tabBar()->tabText(1), "");
}

TEST_F(MainViewWidgetTest, DraggingATabTakesItsPageAlongAndSaves)
{
    auto view = makeView();
    view->setCurrentTab(0);
    QWidget* live = view->pages()->widget(0);
    // The widget must move the page along with the tab, so that index i of the bar and of the
    // stack stay matched. The live page stays current, now at index 2.
    view->tabBar()->moveTab(0, 2);
    EXPECT_EQ(ids(view.get()), QStringList({"tab_arch", "tab_config", "tab_live"}));
    expectPagesFollowTabs(view.get());
    EXPECT_EQ(view->pages()->currentWidget(), live);
    EXPECT_EQ(view->currentTab(), 2);
    EXPECT_EQ(storedMain().value("tabNames").toStringList(), QStringList({"tab_arch", "tab_config", "tab_live"}));
}

TEST_F(MainViewWidgetTest, RemovingAsksAndOkRemovesTheTabWithBothOfItsGroups)
{
    auto view = makeView();
    view->setCurrentTab(1);
    // Both the machine-local group and the shared group of tab_arch are seeded, so that removal
    // can be shown to clear both.
    localTab("tab_arch")->setValue("scroll", 5);
    store("window1.MainView.tab_arch", {{"kept", 1}});
    {
        // Cancel must leave both the tab and its stored group untouched.
        QuestionAnswer cancel(QMessageBox::Cancel);
        view->removeTabAction()->trigger();
        EXPECT_EQ(cancel.seen, 1);
        EXPECT_EQ(cancel.title, "KOV");
        EXPECT_EQ(cancel.text, "Are you sure you want to delete the current tab?");
    }
    EXPECT_EQ(view->tabBar()->count(), 3);
    EXPECT_EQ(stored("window1.MainView.tab_arch").value("kept").toInt(), 1);

    // The first pass removes tab_arch. The second removes whichever tab then became current,
    // leaving only tab_live.
    for (int left : {2, 1}) {
        QuestionAnswer ok(QMessageBox::Ok);
        view->removeTabAction()->trigger();
        EXPECT_EQ(ok.seen, 1);
        EXPECT_EQ(view->tabBar()->count(), left);
        expectPagesFollowTabs(view.get());
    }
    EXPECT_EQ(ids(view.get()), QStringList({"tab_live"}));
    // With one tab left, the remove action is disabled.
    EXPECT_FALSE(view->removeTabAction()->isEnabled());
    EXPECT_TRUE(stored("window1.MainView.tab_arch").isEmpty());
    EXPECT_FALSE(localTab("tab_arch")->value("scroll").isValid());
    EXPECT_EQ(storedMain().value("tabNames").toStringList(), QStringList({"tab_live"}));
    reconnect();
    // The shared group of the removed tab must stay empty after reconnecting.
    EXPECT_TRUE(stored("window1.MainView.tab_arch").isEmpty());
}

TEST_F(MainViewWidgetTest, TheLastTabCannotBeRemoved)
{
    // A view that starts with a single tab has the action enabled. Triggering it shows a message
    // box instead of removing the tab.
    store("window1.MainView", {{"tabNames", QStringList({"only"})},
                               {"tabTypes", QVariantHash{{"only", "LogView"}}},
                               {"tabLabels", QVariantHash{{"only", "Only"}}}});
    auto view = makeView();
    ASSERT_TRUE(view->removeTabAction()->isEnabled());
    QuestionAnswer answer(QMessageBox::Ok);
    view->removeTabAction()->trigger();
    EXPECT_EQ(answer.seen, 1);
    EXPECT_EQ(answer.title, "KOV");
    EXPECT_EQ(answer.text, "Can't remove the last tab!");
    EXPECT_EQ(view->tabTitles(), QStringList({"Only"}));
}

TEST_F(MainViewWidgetTest, TheContextMenuOpensOverATabOnlyAndOnlyWhileLoggedIn)
{
    auto view = makeView();
    QTabBar* tabs = view->tabBar();
    const QPoint overTab = tabs->mapTo(view.get(), tabs->tabRect(1).center());
    // Half the width and 300 rows down lies in the page area, below the 54-row header and away
    // from the tabs.
    const QPoint besideTabs = QPoint(view->width() / 2, 300);
    const struct
    {
        bool logged;
        QPoint at;
        bool menu;
    } cases[] = {{true, overTab, true}, {true, besideTabs, false}, {false, overTab, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        if (c.logged)
            m_admin.logIn(QString());
        else
            m_admin.logOut();
        QStringList entries;
        int shown = 0;
        // The popup runs its own event loop inside sendEvent. The poll, every 20 ms, records its
        // entries and closes it, so that sendEvent can return.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                ++shown;
                for (QAction* action : menu->actions())
                    entries << (action->isSeparator() ? "-" : action->text());
                menu->close();
            }
        });
        poll.start(20);
        QContextMenuEvent event(QContextMenuEvent::Mouse, c.at, view->mapToGlobal(c.at));
        QApplication::sendEvent(view.get(), &event);
        // When a menu is expected, sendEvent only returns after the poll has closed it, so no wait
        // is needed. Otherwise the 100 ms wait gives a late menu time to show.
        QTest::qWait(c.menu ? 0 : 100);
        EXPECT_EQ(shown, c.menu ? 1 : 0);
        if (c.menu) {
            // Separators are recorded as "-", so the expected list fixes both the order of the
            // actions and where the separators go.
            EXPECT_EQ(entries, QStringList({"Edit tab name ...", "-", "Add a new tab ...", "Remove current tab", "-"}));
        }
    }
}

TEST_F(MainViewWidgetTest, AnUndockedHeaderSlidesOutAwayFromThePointerAndBackAtTheTopEdge)
{
    auto view = makeView();
    view->move(100, 100);
    // The window must be exposed before the real cursor position and the global mapping refer to
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QMainViewHeader* header = view->header();
    view->setHeaderDocked(false);
    EXPECT_EQ(header->pos(), QPoint(0, 0));
    EXPECT_EQ(view->pages()->geometry(), QRect(0, 0, 1000, 600));

    auto hover = [&](QPoint p) {
        // The slot is invoked by name through the meta-object, with the pages as the widget under
        // the pointer.
        QMetaObject::invokeMethod(view.get(), "onMouseEvent", Q_ARG(QWidget*, view->pages()), Q_ARG(QPoint, p));
    };
    // Pointer low in the page: the header goes after a second.
    QCursor::setPos(view->pages()->mapToGlobal(QPoint(500, 400)));
    QElapsedTimer clock;
    clock.start();
    hover(QPoint(500, 400));
    QTest::qWait(700);
    // Before the second the header stands (a slow machine may sleep past
    // it, which proves nothing either way).
    if (clock.elapsed() < 1000) {
        EXPECT_EQ(header->pos(), QPoint(0, 0)) << "not before the second";
    }
    ASSERT_SOON(header->isSlidOut(), 10000);
    // Slid out means moved up by its own height: 0 - 54 = -54.
    EXPECT_EQ(header->pos(), QPoint(0, -54));

    // Within the band at the top edge it comes back.
    hover(QPoint(500, 30));
    QTest::qWait(100);
    EXPECT_TRUE(header->isSlidOut());
    QCursor::setPos(view->pages()->mapToGlobal(QPoint(500, 5)));
    hover(QPoint(500, 5));
    ASSERT_SOON(!header->isSlidOut(), 10000);
    EXPECT_EQ(header->pos(), QPoint(0, 0));

    // A pointer that came back near the header keeps it.
    hover(QPoint(500, 400));
    // The last hover point was low, but the real cursor now sits 20 rows into the view. After 1.4
    // s, well past the one-second delay, the header must still stand.
    QCursor::setPos(view->mapToGlobal(QPoint(500, 20)));
    QTest::qWait(1400);
    EXPECT_FALSE(header->isSlidOut());
    EXPECT_EQ(header->pos(), QPoint(0, 0));

    // Moves with a button held leave it where it is.
    auto moved = [&](QPoint p, Qt::MouseButtons buttons) {
        // The move event carries the given buttons and goes to the slot directly, as a move over
        // the pages.
        QMouseEvent move(QEvent::MouseMove, p, view->pages()->mapToGlobal(p), Qt::NoButton, buttons,
                         Qt::NoModifier);
        QMetaObject::invokeMethod(view.get(), "onMouseMoved", Q_ARG(QWidget*, view->pages()),
                                  Q_ARG(QMouseEvent*, &move));
    };
    QCursor::setPos(view->pages()->mapToGlobal(QPoint(500, 400)));
    // With the left button held, even 1.4 s low in the page leaves the header in place.
    moved(QPoint(500, 400), Qt::LeftButton);
    QTest::qWait(1400);
    EXPECT_FALSE(header->isSlidOut());
    moved(QPoint(500, 400), Qt::NoButton);
    ASSERT_SOON(header->isSlidOut(), 10000);
    // A held button also keeps the header out when the pointer reaches the top edge.
    moved(QPoint(500, 5), Qt::LeftButton);
    QTest::qWait(400);
    EXPECT_TRUE(header->isSlidOut());
    EXPECT_EQ(header->pos(), QPoint(0, -54));

    // Docked, nothing slides.
    view->setHeaderDocked(true);
    QCursor::setPos(view->mapToGlobal(QPoint(500, 400)));
    hover(QPoint(500, 400));
    QTest::qWait(1400);
    EXPECT_FALSE(header->isSlidOut());
    EXPECT_TRUE(storedMain().value("headerDocked").toBool());
}

} // namespace
