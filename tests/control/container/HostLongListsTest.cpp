// A profile whose stored files hold lists far longer than the control takes,
// and a tree nested 100,000 deep, as a file that came through the management
// server may: the hosted control still connects, the window comes up and
// shows the first entries.
#include "KovHostWindow.h"
#include "TestHostedControl.h"

#include "QAxContainer.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSplitter>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The deepest stored tree, far beyond the depth the reader takes.
constexpr int kDepth = 100000;
// Beyond the 2,000 layouts a stored tree once was cut to.
constexpr int kLayouts = 2500;
// Ten times what a panel, a tab bar or a grid is checked to hold: each
// entry costs the sanitizer build its time, and more of them show nothing
// more.
constexpr int kEntries = 10000;
// Generous: the sanitizer build on a loaded machine. The check is that the
// window comes up at all.
constexpr int kConnectMs = 120000;

int connectionState(KovHostWindow& window)
{
    QVariant value;
    return window.container()->invoke("app.connection.state", {}, &value) ? value.toInt() : -1;
}

QVariant call(KovHostWindow& window, const QString& target, const QVariantList& arguments = {})
{
    QVariant value;
    EXPECT_TRUE(window.container()->invoke(target, arguments, &value)) << target.toStdString();
    return value;
}

// The control's settings group of the profile "default", in its file.
void writeGroup(const QString& home, const QString& file, const QString& group,
                const std::function<void(QSettings&)>& values)
{
    const QString folder = home + "/KOV/gui/default";
    ASSERT_TRUE(QDir().mkpath(folder));
    QSettings settings(folder + "/" + file, QSettings::IniFormat);
    settings.beginGroup(group);
    values(settings);
}

// Appends a list value to the group a file's QSettings wrote last (its only
// one), in the form QSettings writes lists. QSettings' own writer grows its
// text by each element in turn, which the sanitizers' allocator makes
// quadratic: 100,000 entries took minutes there before a test began.
void appendList(const QString& home, const QString& file, const QString& key, const QStringList& items)
{
    QFile out(home + "/KOV/gui/default/" + file);
    ASSERT_TRUE(out.open(QIODevice::Append));
    out.write(QString("%1=%2\n").arg(key, items.join(", ")).toUtf8());
}

QString layoutItem(const QString& uuid, const QString& text)
{
    return QString("<item object=\"layout.%1\" text=\"%2\" type=\"layout.grid2x2c4\" icon=\"layout.%1\" time=\"5\"/>")
        .arg(uuid, text);
}

QString layoutTree(const QString& items)
{
    return "<item object=\"layoutGroup.root\" text=\"Layouts\" icon=\"folder\">" + items + "</item>";
}

bool anyTreeShows(QWidget& window, const QString& text)
{
    for (QTreeWidget* tree : window.findChildren<QTreeWidget*>()) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->text(0) == text)
                return true;
        }
    }
    return false;
}

// Groups nested that deep, the innermost holding one layout.
void writeDeepTree(const QString& home, int depth)
{
    QString xml = QString("<item object=\"layoutGroup.g\" text=\"G\" icon=\"folder\">").repeated(depth - 2)
                  + layoutItem("inner", "Inner") + QString("</item>").repeated(depth - 2);
    writeGroup(home, "layoutManager.ini", "layoutManager", [&](QSettings& s) { s.setValue("xml", layoutTree(xml)); });
}

// Refused like an unreadable tree: an empty tree, the stored text kept.
void checkDeepTree(KovHostWindow& window)
{
    EXPECT_FALSE(call(window, "app.layouts.isRegistered", {"layout.inner"}).toBool());
    EXPECT_TRUE(call(window, "app.layouts.isRegistered", {"layoutGroup.root"}).toBool());
}

struct LongList
{
    const char* name;
    std::function<void(const QString& home)> write;
    std::function<void(KovHostWindow& window)> check;
};

} // namespace

TEST(HostLongListsTest, TheWindowComesUpWithTheFirstEntries)
{
    const LongList cases[] = {
        // Every layout of the tree is taken.
        {"a layout tree of 2,500 layouts",
         [](const QString& home) {
             QString items;
             for (int i = 0; i < kLayouts; ++i)
                 items += layoutItem(QString("l%1").arg(i), QString("Layout %1").arg(i));
             writeGroup(home, "layoutManager.ini", "layoutManager",
                        [&](QSettings& s) { s.setValue("xml", layoutTree(items)); });
         },
         [](KovHostWindow& window) {
             EXPECT_TRUE(call(window, "app.layouts.isRegistered", {"layout.l0"}).toBool());
             EXPECT_TRUE(call(window, "app.layouts.isRegistered", {QString("layout.l%1").arg(kLayouts - 1)}).toBool());
             EXPECT_TRUE(QTest::qWaitFor([&] { return anyTreeShows(window, "Layout 0"); }, 10000));
         }},
        {"a layout tree nested 20,000 deep", [](const QString& home) { writeDeepTree(home, 20000); }, checkDeepTree},
        {"a layout tree nested 100,000 deep", [](const QString& home) { writeDeepTree(home, kDepth); },
         checkDeepTree},
        {"a side panel of 10,000 items",
         [](const QString& home) {
             writeGroup(home, "windowwindow1.ini", "windowwindow1.MainView.tab_live.leftPanel", [](QSettings& s) {
                 s.setValue("hasSettings", true);
                 s.setValue("panelDocked", true);
             });
             QStringList names;
             for (int i = 0; i < kEntries; ++i)
                 names << QString("panelItem%1").arg(i);
             appendList(home, "windowwindow1.ini", "viewUuidList", names);
         },
         [](KovHostWindow& window) {
             ASSERT_TRUE(QTest::qWaitFor([&] { return !window.findChildren<QSplitter*>("splitter").isEmpty(); },
                                         10000));
             for (QSplitter* splitter : window.findChildren<QSplitter*>("splitter"))
                 EXPECT_LT(splitter->count(), 100) << "a panel holds a bounded number of items";
         }},
        {"a grid of 10,000 rectangles",
         [](const QString& home) {
             writeGroup(home, "layoutManager.ini", "layoutManager",
                        [](QSettings& s) { s.setValue("xml", layoutTree(layoutItem("big", "Big"))); });
             writeGroup(home, "layout_big.ini", "layout_big", [](QSettings& s) {
                 s.setValue("gridDataSize", QSize(2, 2));
                 s.setValue("view_0", "video.nothing.0");
             });
             QStringList rects;
             for (int i = 0; i < kEntries; ++i)
                 rects << QString("@Rect(%1 %2 1 1)").arg(i % 2).arg((i / 2) % 2);
             appendList(home, "layout_big.ini", "gridData", rects);
         },
         [](KovHostWindow& window) {
             EXPECT_TRUE(call(window, "app.actions.invokeAction", {"layout.big"}).toBool());
             // The layout's settings object, asked for by its class name:
             // this program does not see the control's classes.
             QObject* layouts = qvariant_cast<QObject*>(call(window, "app.layouts"));
             ASSERT_NE(nullptr, layouts);
             void* found = nullptr;
             ASSERT_TRUE(QMetaObject::invokeMethod(layouts, "layout",
                                                   QGenericReturnArgument("QGridLayoutSettings*", &found),
                                                   Q_ARG(QString, "layout.big")));
             auto* layout = static_cast<QObject*>(found);
             ASSERT_NE(nullptr, layout);
             int areas = 0;
             ASSERT_TRUE(QMetaObject::invokeMethod(layout, "areaCount", Q_RETURN_ARG(int, areas)));
             EXPECT_EQ(4, areas);
             QString view;
             ASSERT_TRUE(QMetaObject::invokeMethod(layout, "view", Q_RETURN_ARG(QString, view), Q_ARG(int, 0)));
             EXPECT_EQ(QString("video.nothing.0"), view);
         }},
        {"a tab list of 10,000 tabs",
         [](const QString& home) {
             writeGroup(home, "windowwindow1.ini", "windowwindow1.MainView", [](QSettings& s) {
                 QVariantHash types;
                 QVariantHash labels;
                 for (int i = 0; i < kEntries; ++i) {
                     const QString id = QString("tab%1").arg(i);
                     types.insert(id, "LogView");
                     labels.insert(id, QString("Tab %1").arg(i));
                 }
                 s.setValue("tabTypes", types);
                 s.setValue("tabLabels", labels);
             });
             QStringList names;
             for (int i = 0; i < kEntries; ++i)
                 names << QString("tab%1").arg(i);
             appendList(home, "windowwindow1.ini", "tabNames", names);
         },
         [](KovHostWindow& window) {
             QTabBar* tabs = nullptr;
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] {
                     for (QTabBar* bar : window.findChildren<QTabBar*>())
                         if (bar->count() > 0 && bar->tabText(0) == "Tab 0")
                             tabs = bar;
                     return tabs != nullptr;
                 },
                 10000));
             EXPECT_EQ("Tab 1", tabs->tabText(1));
             EXPECT_LT(tabs->count(), 1000) << "a tab bar holds a bounded number of tabs";
         }},
    };
    for (const LongList& c : cases) {
        SCOPED_TRACE(c.name);
        TestHostedControl hosted;
        ASSERT_TRUE(hosted.error().isEmpty()) << hosted.error().toStdString();
        ASSERT_NO_FATAL_FAILURE(c.write(hosted.folder().home()));
        KovHostWindow& window = hosted.window();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(window.container()->invoke("app.connection.connect",
                                               {QString(), QString("Here"), QString(), 0, QString("op"), QString("pw")}));
        ASSERT_TRUE(QTest::qWaitFor([&window] { return connectionState(window) == 2; }, kConnectMs));
        c.check(window);
    }
}
