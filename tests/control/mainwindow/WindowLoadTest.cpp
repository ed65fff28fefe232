// Long stored lists of a window's file, as a damaged file from the
// management server may hold: the part a screen can show is made, the rest
// is written back unchanged and in order through every save, and nothing
// made during the load writes the file before the load is over. At the
// bound of what a screen shows, the operator's add is refused and the file
// stays as it was.
#include "FileWriteCounter.h"
#include "GlobalSettingsInterface.h"
#include "LocalSettingsInterface.h"
#include "PanelFixture.h"
#include "QMainLiveView.h"
#include "QMainViewPanel.h"
#include "QMainViewPanelItem.h"
#include "QMainViewWidget.h"
#include "QPanelItemTabWidget.h"
#include "QViewFactory.h"

#include <QAction>
#include <QFile>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Registers the views that a window's main view and its live view tabs create, before any test
// builds them.
class WindowLoadTest : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        ASSERT_TRUE(m_views.registerView("WindowMainView", "", "", "", new QViewFactory<PanelProbeView>(&m_kov, 60)));
        // The real live view, with its three panels and their default items.
        ASSERT_TRUE(m_views.registerView("LiveView", "Main", "LiveView", "", new QViewFactory<QMainLiveView>(&m_kov, 4)));
    }

    // Server files of a top group live under the c1 subfolder, for example c1/window1.ini.
    QString file(const char* top) const { return m_dir.filePath(QString("c1/%1.ini").arg(top)); }
};

// Selects which stored list a case fills: the tab names of a window's main view or the item list
// of a side panel.
enum class WindowLoadList
{
    Tabs,
    PanelItems
};

// Each case stores a list well beyond what is shown, either 80 or 10000 tabs, or 100 or 10000
// panel items, so the cost and the write count must not grow with the stored length.
TEST_F(WindowLoadTest, ALongListShowsItsFirstEntriesWritesOnceAfterTheLoadAndKeepsTheRest)
{
    const struct
    {
        WindowLoadList list;
        int count;
    } cases[] = {{WindowLoadList::Tabs, 80},
                 {WindowLoadList::Tabs, 10000},
                 {WindowLoadList::PanelItems, 100},
                 {WindowLoadList::PanelItems, 10000}};
    for (const auto& c : cases) {
        const bool tabs = c.list == WindowLoadList::Tabs;
        SCOPED_TRACE(QString("%1 %2").arg(c.count).arg(tabs ? "tabs" : "panel items").toStdString());
        QStringList names;
        for (int i = 0; i < c.count; ++i)
            names << QString("n%1").arg(i);
        // Only the tab case reorders expected; the panel case must find the list exactly as
        // stored.
        QStringList expected = names;
        if (tabs) {
            // Each tab needs a type and a label keyed by its name; all are LiveView, so each shown
            // tab builds one live view with its three panels.
            QVariantHash types;
            QVariantHash labels;
            for (const QString& name : names) {
                types.insert(name, "LiveView");
                labels.insert(name, name.toUpper());
            }
            store("window1.MainView", {{"tabNames", names}, {"tabTypes", types}, {"tabLabels", labels}});
            // The counter starts after store, so the store's own write is not counted.
            FileWriteCounter writes(file("window1"));
            ASSERT_TRUE(writes.isWatching());
            // These own the top-level handles; the view receives only their MainView children.
            std::unique_ptr<LocalSettingsInterface> frameLocal(local("window1"));
            std::unique_ptr<GlobalSettingsInterface> frameGlobal(global("window1"));
            {
                QMainViewWidget view(&m_kov, "MainView", frameLocal->child("MainView"), frameGlobal->child("MainView"),
                                     {{"window", "window1"}}, nullptr);
                // The same work for ten times the list: the tabs a bar shows,
                // each with its panels, and one write of the file.
                EXPECT_LE(writes.count(), 1);
                // Whether 80 or 10000 names are stored, the bar holds exactly MaxShownTabs tabs.
                ASSERT_EQ(QMainViewWidget::MaxShownTabs, view.tabBar()->count());
                EXPECT_EQ(QMainViewWidget::MaxShownTabs, view.findChildren<QMainLiveView*>().size());
                EXPECT_EQ(3 * QMainViewWidget::MaxShownTabs, view.findChildren<QMainViewPanel*>().size());
                // Moving the first tab to index 5, mirrored in expected, means that after the view
                // is destroyed the stored list must read n1..n5, n0, n6 and so on, with the
                // entries that were never shown still following in their order.
                view.tabBar()->moveTab(0, 5);
                expected.move(0, 5);
            }
        } else {
            // The panel keeps its items under main.leftPanel; hasSettings and panelDocked
            // accompany the list.
            store("main.leftPanel", {{"hasSettings", true}, {"panelDocked", true}, {"viewUuidList", names}});
            FileWriteCounter writes(file("main"));
            ASSERT_TRUE(writes.isWatching());
            std::unique_ptr<GlobalSettingsInterface> main(global("main"));
            std::unique_ptr<LocalSettingsInterface> mainLocal(local("main"));
            QMainViewPanel panel(&m_kov, "MainViewPanel.left", mainLocal->child("leftPanel"), main->child("leftPanel"),
                                 {}, nullptr);
            EXPECT_LE(writes.count(), 1);
            ASSERT_EQ(QMainViewPanel::MaxShownItems, panel.items().size());
            // The last item shown is the entry at index MaxShownItems - 1, so the shown items are
            // the first entries, in order.
            EXPECT_EQ(names.mid(0, QMainViewPanel::MaxShownItems).last(), panel.items().last()->viewName());
            panel.changeSize();
            // After the size change, the stored list must still be the whole list, hidden entries
            // included.
            EXPECT_EQ(expected, stored("main.leftPanel").value("viewUuidList").toStringList());
        }
        // Reconnecting before the check makes the list be read again after the view or panel is
        // gone.
        reconnect();
        if (tabs)
            EXPECT_EQ(expected, stored("window1.MainView").value("tabNames").toStringList());
        else
            EXPECT_EQ(expected, stored("main.leftPanel").value("viewUuidList").toStringList());
    }
}

// Selects where the operator adds an entry: a tab of the main view, an item of a side panel, or a
// view of a panel item.
enum class WindowLoadAdd
{
    Tab,
    PanelItem,
    PanelView
};

// An entry added while the stored list stands at the bound would land beyond
// what the next start shows. Entries of a type not registered this time
// count: they come back when their plug-in does.
TEST_F(WindowLoadTest, AtTheBoundAnAddIsRefusedNamingTheBoundAndTheFileStaysAsItWas)
{
    // TabProbe is the type tab entries use here; PluginView entries are never registered, so they
    // stand for a plug-in that is absent.
    ASSERT_TRUE(m_views.registerView("TabProbe", "Main", "TabProbe", "", new QViewFactory<PanelProbeView>(&m_kov, 4)));
    const int tabs = QMainViewWidget::MaxShownTabs;
    const int items = QMainViewPanel::MaxShownItems;
    const int views = QMainViewPanelItem::MaxShownViews;
    // Each kind is tried one below its bound, where the add goes through, and at or above the
    // bound, where it is refused. Example: a tab list stored at the bound with one PluginView
    // entry shows one tab fewer than the bound, yet the add is still refused because the stored
    // list is full.
    const struct
    {
        WindowLoadAdd add;
        int stored;
        // How many of the stored entries, first in the list, have a type
        // that is not registered now.
        int unregistered;
        bool refused;
    } cases[] = {{WindowLoadAdd::Tab, tabs - 1, 0, false},       {WindowLoadAdd::Tab, tabs, 0, true},
                 {WindowLoadAdd::Tab, tabs, 1, true},            {WindowLoadAdd::Tab, tabs + 16, 0, true},
                 {WindowLoadAdd::PanelItem, items - 1, 0, false}, {WindowLoadAdd::PanelItem, items, 0, true},
                 {WindowLoadAdd::PanelItem, items + 64, 0, true}, {WindowLoadAdd::PanelView, views - 1, 0, false},
                 {WindowLoadAdd::PanelView, views, 1, true},     {WindowLoadAdd::PanelView, views + 16, 0, true}};
    for (const auto& c : cases) {
        const char* const kinds[] = {"tabs", "panel items", "panel views"};
        SCOPED_TRACE(QString("%1 %2, %3 unregistered").arg(c.stored).arg(kinds[int(c.add)]).arg(c.unregistered).toStdString());
        QStringList names;
        QStringList types;
        for (int i = 0; i < c.stored; ++i) {
            names << QString("n%1").arg(i);
            // The first unregistered entries are PluginView; tab entries otherwise use TabProbe
            // and the other kinds use Probe.
            types << (i < c.unregistered ? "PluginView" : c.add == WindowLoadAdd::Tab ? "TabProbe" : "Probe");
        }
        QString top;
        QString path;
        QString listKey;
        int bound = 0;
        if (c.add == WindowLoadAdd::Tab) {
            top = "window1";
            path = "window1.MainView";
            listKey = "tabNames";
            bound = tabs;
            QVariantHash typeOf;
            QVariantHash labels;
            for (int i = 0; i < c.stored; ++i) {
                typeOf.insert(names.at(i), types.at(i));
                labels.insert(names.at(i), names.at(i).toUpper());
            }
            store(path, {{"tabNames", names}, {"tabTypes", typeOf}, {"tabLabels", labels}});
        } else if (c.add == WindowLoadAdd::PanelItem) {
            top = "main";
            path = "main.rightPanel";
            listKey = "viewUuidList";
            bound = items;
            store(path, {{"hasSettings", true}, {"panelDocked", true}, {"viewUuidList", names}});
        } else {
            // A panel item's list sits at the top of the item group itself, so path and top are
            // the same.
            top = "item";
            path = "item";
            listKey = "viewUuids";
            bound = views;
            store(path, {{"viewUuids", names}, {"viewTypes", types}, {"viewTitles", names}});
        }
        const QString file = m_dir.filePath(QString("c1/%1.ini").arg(top));
        {
            std::unique_ptr<LocalSettingsInterface> topLocal(local(top));
            std::unique_ptr<GlobalSettingsInterface> topGlobal(global(top));
            // Holding the widget as a QWidget lets the three kinds share one destruction point at
            // the end of the block, before reconnect.
            std::unique_ptr<QWidget> view;
            QToolButton* addButton = nullptr;
            // Counts what the widget currently shows, in the terms of each kind: tabs in the bar,
            // items in the panel, or tabs of the item's tab widget.
            std::function<int()> shown;
            if (c.add == WindowLoadAdd::Tab) {
                auto* main = new QMainViewWidget(&m_kov, "MainView", topLocal->child("MainView"),
                                                 topGlobal->child("MainView"), {{"window", "window1"}}, nullptr);
                view.reset(main);
                shown = [main] { return main->tabBar()->count(); };
            } else if (c.add == WindowLoadAdd::PanelItem) {
                auto* panel = new QMainViewPanel(&m_kov, "MainViewPanel.right", topLocal->child("rightPanel"),
                                                 topGlobal->child("rightPanel"), {}, nullptr);
                view.reset(panel);
                addButton = panel->findChild<QToolButton*>("horizontalAddButton");
                shown = [panel] { return panel->items().size(); };
            } else {
                // The item receives handles for the top group itself rather than children,
                // matching where its list was stored.
                auto* item = new QMainViewPanelItem(&m_kov, "panelItem1", local(top), global(top), {}, Qt::Vertical,
                                                    nullptr);
                view.reset(item);
                addButton = item->findChild<QToolButton*>("horizontalAddButton");
                shown = [item] { return item->tabWidget()->count(); };
            }
            // Showing the widget is needed for addButton->isVisible() to be true, since a child
            // only counts as visible when its window is shown.
            view->resize(1000, 600);
            view->show();
            const int shownBefore = shown();
            // Shown is the stored count capped at the bound, minus unregistered entries: a view
            // list at the bound with one unregistered entry shows views - 1.
            EXPECT_EQ(std::min(c.stored, bound) - c.unregistered, shownBefore);
            // The bytes are taken before the counter starts, so the refused case can compare the
            // whole file and not only the list.
            QFile before(file);
            ASSERT_TRUE(before.open(QIODevice::ReadOnly));
            const QByteArray bytes = before.readAll();
            FileWriteCounter writes(file);
            ASSERT_TRUE(writes.isWatching());
            {
                // The message box and add dialog answers are active only inside this block; the
                // checks read what each one saw.
                QuestionAnswer box(QMessageBox::Ok);
                AddDialogAnswer dialog(c.add == WindowLoadAdd::Tab ? "TabProbe" : "Probe", "Added");
                if (addButton) {
                    ASSERT_TRUE(addButton->isVisible());
                    addButton->click();
                } else {
                    // The tab case has no add button here and triggers the main view's new-tab
                    // action instead.
                    static_cast<QMainViewWidget*>(view.get())->newTabAction()->trigger();
                }
                if (c.refused) {
                    // A refusal must show exactly one box whose text contains the bound, open no
                    // add dialog, add nothing shown, and leave the file unwritten and byte for
                    // byte as before.
                    EXPECT_EQ(1, box.seen);
                    EXPECT_TRUE(box.text.contains(QString::number(bound))) << box.text.toStdString();
                    EXPECT_EQ(0, dialog.seen);
                    EXPECT_EQ(shownBefore, shown());
                    EXPECT_EQ(0, writes.count());
                    QFile after(file);
                    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
                    EXPECT_TRUE(bytes == after.readAll());
                } else {
                    EXPECT_EQ(0, box.seen) << box.text.toStdString();
                    EXPECT_EQ(1, dialog.seen);
                    EXPECT_EQ(shownBefore + 1, shown());
                }
            }
        }
        reconnect();
        const QStringList list = stored(path).value(listKey).toStringList();
        // A refused add must leave the stored list equal to the original names, entry for entry.
        if (c.refused) {
            EXPECT_TRUE(names == list) << list.size() << " names stored";
            continue;
        }
        // What was added shows at the next start.
        ASSERT_EQ(c.stored + 1, list.size());
        EXPECT_TRUE(names == list.mid(0, c.stored));
        // Reopening from the saved file must show the new entry at index c.stored, labelled Added;
        // in the accepted cases c.stored is one below the bound and nothing is unregistered, so
        // the new entry falls within what is shown.
        if (c.add == WindowLoadAdd::Tab) {
            std::unique_ptr<LocalSettingsInterface> again(local(top));
            std::unique_ptr<GlobalSettingsInterface> againGlobal(global(top));
            QMainViewWidget main(&m_kov, "MainView", again->child("MainView"), againGlobal->child("MainView"),
                                 {{"window", "window1"}}, nullptr);
            EXPECT_EQ(c.stored + 1, main.tabBar()->count());
            EXPECT_EQ("Added", main.tabBar()->tabText(c.stored));
        } else if (c.add == WindowLoadAdd::PanelItem) {
            std::unique_ptr<LocalSettingsInterface> again(local(top));
            std::unique_ptr<GlobalSettingsInterface> againGlobal(global(top));
            QMainViewPanel panel(&m_kov, "MainViewPanel.right", again->child("rightPanel"),
                                 againGlobal->child("rightPanel"), {}, nullptr);
            ASSERT_EQ(c.stored + 1, panel.items().size());
            EXPECT_EQ(QStringList({"Added"}), tabTexts(panel.items().last()));
        } else {
            QMainViewPanelItem item(&m_kov, "panelItem1", local(top), global(top), {}, Qt::Vertical, nullptr);
            ASSERT_EQ(c.stored + 1, item.tabWidget()->count());
            EXPECT_EQ("Added", item.tabWidget()->tabText(c.stored));
        }
    }
}

} // namespace
