// Long stored lists of a window's file, as a damaged file from the
// management server may hold: the part a screen can show is made, the rest
// is written back unchanged and in order through every save, and nothing
// made during the load writes the file before the load is over.
#include "FileWriteCounter.h"
#include "GlobalSettingsInterface.h"
#include "LocalSettingsInterface.h"
#include "PanelFixture.h"
#include "QMainLiveView.h"
#include "QMainViewPanel.h"
#include "QMainViewPanelItem.h"
#include "QMainViewWidget.h"
#include "QViewFactory.h"

#include <QTabBar>

#include <memory>

namespace {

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

    QString file(const char* top) const { return m_dir.filePath(QString("c1/%1.ini").arg(top)); }
};

enum class WindowLoadList
{
    Tabs,
    PanelItems
};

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
        QStringList expected = names;
        if (tabs) {
            QVariantHash types;
            QVariantHash labels;
            for (const QString& name : names) {
                types.insert(name, "LiveView");
                labels.insert(name, name.toUpper());
            }
            store("window1.MainView", {{"tabNames", names}, {"tabTypes", types}, {"tabLabels", labels}});
            FileWriteCounter writes(file("window1"));
            ASSERT_TRUE(writes.isWatching());
            std::unique_ptr<LocalSettingsInterface> frameLocal(local("window1"));
            std::unique_ptr<GlobalSettingsInterface> frameGlobal(global("window1"));
            {
                QMainViewWidget view(&m_kov, "MainView", frameLocal->child("MainView"), frameGlobal->child("MainView"),
                                     {{"window", "window1"}}, nullptr);
                // The same work for ten times the list: the tabs a bar shows,
                // each with its panels, and one write of the file.
                EXPECT_LE(writes.count(), 1);
                ASSERT_EQ(QMainViewWidget::MaxShownTabs, view.tabBar()->count());
                EXPECT_EQ(QMainViewWidget::MaxShownTabs, view.findChildren<QMainLiveView*>().size());
                EXPECT_EQ(3 * QMainViewWidget::MaxShownTabs, view.findChildren<QMainViewPanel*>().size());
                view.tabBar()->moveTab(0, 5);
                expected.move(0, 5);
            }
        } else {
            store("main.leftPanel", {{"hasSettings", true}, {"panelDocked", true}, {"viewUuidList", names}});
            FileWriteCounter writes(file("main"));
            ASSERT_TRUE(writes.isWatching());
            std::unique_ptr<GlobalSettingsInterface> main(global("main"));
            std::unique_ptr<LocalSettingsInterface> mainLocal(local("main"));
            QMainViewPanel panel(&m_kov, "MainViewPanel.left", mainLocal->child("leftPanel"), main->child("leftPanel"),
                                 {}, nullptr);
            EXPECT_LE(writes.count(), 1);
            ASSERT_EQ(QMainViewPanel::MaxShownItems, panel.items().size());
            EXPECT_EQ(names.mid(0, QMainViewPanel::MaxShownItems).last(), panel.items().last()->viewName());
            panel.changeSize();
            EXPECT_EQ(expected, stored("main.leftPanel").value("viewUuidList").toStringList());
        }
        reconnect();
        if (tabs)
            EXPECT_EQ(expected, stored("window1.MainView").value("tabNames").toStringList());
        else
            EXPECT_EQ(expected, stored("main.leftPanel").value("viewUuidList").toStringList());
    }
}

} // namespace
