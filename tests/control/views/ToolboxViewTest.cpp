// The toolbox: what a logged-out operator sees, the placeable views, the
// embedded layout tree, and the floating window's geometry.
#include "EditableViewFixture.h"
#include "IfApp.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "LoadedCore.h"
#include "LocalSettingsFile.h"
#include "MetaObjectCheck.h"
#include "ModalDriver.h"
#include "QIconManager.h"
#include "QGetIconDialog.h"
#include "QIfPtr.h"
#include "QKovTaskScheduler.h"
#include "QXmlComboBox.h"
#include "TestWait.h"
#include "QGridLayoutManagerView.h"
#include "QTabWidgetEx.h"
#include "QToolboxView.h"
#include "QXmlTreeWidget.h"
#include "QXmlTreeWidgetItem.h"

#include <QBitArray>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QMimeData>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

namespace {

// Walks every item of the tree at every depth, in the iterator's order, and keeps the object of
// each QXmlTreeWidgetItem whose object is non-empty. Category items with an empty object and items
// of any other type are skipped, so an empty tree or a tree of categories alone gives an empty
// list.
QStringList objectsOf(QXmlTreeWidget* tree)
{
    QStringList result;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        auto* item = dynamic_cast<QXmlTreeWidgetItem*>(*it);
        if (item && !item->object().isEmpty())
            result << item->object();
    }
    return result;
}

// Builds on EditableViewTest, whose m_kov, m_settings, m_actions, logIn and local are used here
// without being declared in this file.
class ToolboxViewTest : public EditableViewTest
{
protected:
    // An empty local name passes null local settings. The global group is always "Toolbox". With
    // the default local name, two toolboxes made one after the other share one local group, and
    // the geometry test depends on that.
    std::unique_ptr<QToolboxView> makeToolbox(QWidget* parent = nullptr, const QString& local = "Toolbox")
    {
        return std::make_unique<QToolboxView>(&m_kov, QString(), local.isEmpty() ? nullptr : m_settings.localSettings(local),
                                              m_settings.globalSettings("Toolbox"), QVariantHash(), parent);
    }

    // Found by object name, so this is null when the toolbox has no child named "tabWidget". The
    // first test asserts on that before using it.
    static QTabWidgetEx* tabs(QToolboxView* toolbox) { return toolbox->findChild<QTabWidgetEx*>("tabWidget"); }
    static QXmlTreeWidget* tree(QToolboxView* toolbox, const char* name)
    {
        // Null when no QXmlTreeWidget child carries this object name.
        return toolbox->findChild<QXmlTreeWidget*>(name);
    }
};

// Logging in or out toggles three things together: the tab bar, the server buttons and dragging
// from the trees. Every change of login also sends the toolbox back to its first page.
TEST_F(ToolboxViewTest, LoggedOutOnlyTheLayoutTreeIsReachable)
{
    logIn(false);
    auto toolbox = makeToolbox();
    toolbox->show();
    QTabWidgetEx* pages = tabs(toolbox.get());
    ASSERT_NE(pages, nullptr);
    // Four pages with the tabs on the left side. Page 0 is the layouts page, as a later test
    // shows.
    ASSERT_EQ(pages->count(), 4);
    EXPECT_EQ(pages->tabPosition(), QTabWidget::West);

    // The three visible effects of the login state, gathered so that each phase checks the same
    // trio.
    struct State
    {
        bool tabBar;
        bool buttons;
        bool drags;
    };
    auto state = [&] {
        State s;
        // isVisibleTo asks relative to the toolbox, so the answer comes from the tab bar's own
        // state and not from whether a window manager has mapped the window.
        s.tabBar = pages->tabBar()->isVisibleTo(toolbox.get());
        // The buttons' page is not the current one: ask for their own flag.
        s.buttons = !toolbox->findChild<QToolButton*>("addServer")->isHidden() &&
                    !toolbox->findChild<QToolButton*>("delServer")->isHidden();
        // Starts true and is ANDed over the three trees, so it ends true only when all of them
        // allow dragging. One tree without drag makes it false.
        s.drags = true;
        for (const char* name : {"devicesWidget", "viewsWidget", "actionsWidget"})
            s.drags = s.drags && tree(toolbox.get(), name)->dragEnabled();
        return s;
    };
    State s = state();
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_FALSE(s.tabBar);
    EXPECT_FALSE(s.buttons);
    EXPECT_FALSE(s.drags);

    // Logging in turns all three on but leaves the first page current.
    logIn(true);
    s = state();
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_TRUE(s.tabBar);
    EXPECT_TRUE(s.buttons);
    EXPECT_TRUE(s.drags);

    // Page 2 is left open on purpose, to show that logging out resets the page whichever page was
    // open.
    pages->setCurrentIndex(2);
    logIn(false);
    s = state();
    EXPECT_EQ(pages->currentIndex(), 0) << "back to the layouts, whichever page was open";
    EXPECT_FALSE(s.tabBar);
    EXPECT_FALSE(s.buttons);

    // The reset also happens when logging in, not only when logging out.
    pages->setCurrentIndex(3);
    logIn(true);
    EXPECT_EQ(pages->currentIndex(), 0) << "every login change";

    // Dragging switched on by itself never offers the server buttons.
    logIn(false);
    // Drag switched on directly shows the tab bar while logged out, but both buttons stay hidden.
    // The buttons follow the login state, not the drag setting.
    toolbox->setDragEnabled(true);
    EXPECT_TRUE(pages->tabBar()->isVisibleTo(toolbox.get()));
    EXPECT_TRUE(toolbox->findChild<QToolButton*>("addServer")->isHidden());
    EXPECT_TRUE(toolbox->findChild<QToolButton*>("delServer")->isHidden());
}

TEST_F(ToolboxViewTest, TheViewsPageOffersThePlaceableViews)
{
    // Only actions listed in a category are offered; the fixture's own are not.
    ASSERT_TRUE(m_actions.registerCategory("Listed", "Listed", ""));
    // The factory returns null for every request, which is enough because only the listing is
    // checked and no action is ever created.
    ASSERT_TRUE(m_actions.registerAction("listed", "Listed", "Listed", "",
                                         new TestActionFactory([](QObject*, const QString&) { return nullptr; })));
    auto toolbox = makeToolbox();
    const QStringList views = objectsOf(tree(toolbox.get(), "viewsWidget"));
    // These four view types must be placeable.
    for (const char* type : {"EmapView", "ToolAreaView", "LogView", "WebView"})
        EXPECT_TRUE(views.contains(type)) << type;
    // These four types, the toolbox itself among them, must never be offered.
    for (const char* type : {"ToolboxView", "GridLayoutManager", "LiveView", "ConfigView"})
        EXPECT_FALSE(views.contains(type)) << type;
    const QStringList actions = objectsOf(tree(toolbox.get(), "actionsWidget"));
    // Equality and not contains: the actions tree holds exactly the one listed action and none of
    // the fixture's own.
    EXPECT_EQ(actions, QStringList({"listed"}));
}

TEST_F(ToolboxViewTest, TheLayoutsPageHoldsTheLayoutTree)
{
    auto toolbox = makeToolbox();
    // The page at index 0 is the page that each login change returns to.
    QWidget* page = tabs(toolbox.get())->widget(0);
    EXPECT_EQ(page->objectName(), QString("layoutsTab"));
    EXPECT_NE(page->findChild<QGridLayoutManagerView*>(), nullptr);
}

TEST_F(ToolboxViewTest, OnlyAFloatingToolboxKeepsItsGeometry)
{
    // The same rectangle is used for the floating toolbox and for the embedded one, so a restore
    // in either case would reproduce it exactly.
    const QRect placed(120, 140, 300, 420);
    {
        auto floating = makeToolbox();
        // With no parent, the toolbox is a tool window that stays on top.
        EXPECT_TRUE(floating->windowFlags().testFlag(Qt::Tool));
        EXPECT_TRUE(floating->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        floating->setGeometry(placed);
    }
    EXPECT_FALSE(local("Toolbox")->value("geometry").toByteArray().isEmpty());
    {
        // A second toolbox on the same local group comes back at exactly 300x420 at 120,140.
        auto floating = makeToolbox();
        EXPECT_EQ(floating->geometry(), placed);
    }

    // A plain parent that is never shown. Being inside it is what makes the toolbox embedded.
    QWidget panel;
    {
        // A separate local group, "Inner", so that the embedded toolbox's writes cannot be
        // confused with the floating one's.
        auto inside = makeToolbox(&panel, "Inner");
        EXPECT_FALSE(inside->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        inside->setGeometry(placed);
    }
    // isValid being false means the key was never written at all, not that it was written empty.
    EXPECT_FALSE(local("Inner")->value("geometry").isValid()) << "a toolbox in a panel writes nothing";
    local("Inner")->setValue("geometry", local("Toolbox")->value("geometry"));
    auto inside = makeToolbox(&panel, "Inner");
    EXPECT_NE(inside->geometry(), placed) << "nor reads it";
}

} // namespace

namespace {

// The drag data the tree's own drag would carry for its current item.
struct TreeDrag : QXmlTreeWidget
{
    // A class derived from QXmlTreeWidget may take the address of the inherited protected
    // currentDragData through its own name. Calling it with ->* on any QXmlTreeWidget then reaches
    // the base's drag data without a real drag. The caller takes the returned object; the test
    // holds it in a unique_ptr.
    static QMimeData* of(const QXmlTreeWidget* tree) { return (tree->*(&TreeDrag::currentDragData))(); }
};

// A toolbox over the real core: devices made in its device manager, notices
// delivered through the GUI thread's queue.
class ToolboxDevicesTest : public ::testing::Test
{
protected:
    // Both settings paths point at the temporary directory before the core loads, so nothing it
    // writes lands outside the test's directory.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        setLocalSettingsFile(m_dir.path());
        m_settings.setSettingsPath(m_dir.path());
        ASSERT_TRUE(m_core.load());
        m_kov.parts.app = m_core.app();
        m_kov.parts.settings = &m_settings;
        m_kov.parts.settingsManager = &m_settings;
        // The one GUI-thread scheduler serves as both the GUI thread and the task scheduler.
        // Notices queued to one are run by the other.
        m_kov.parts.guiThread = &m_gui;
        m_kov.parts.taskScheduler = &m_gui;
        // init receives m_kov before the admin is placed in its parts.
        m_admin.init(&m_kov);
        m_kov.parts.admin = &m_admin;
        m_kov.parts.adminManager = &m_admin;
        // An empty name must log in, so every test starts with the operator rights that the server
        // buttons and dragging need.
        ASSERT_TRUE(m_admin.logIn(QString()));
    }

    void TearDown() override
    {
        // The toolbox goes first, so the logout that follows reaches no toolbox.
        m_toolbox.reset();
        m_admin.logOut();
    }

    // The device manager hands back an interface pointer through an out-parameter, and adopt
    // passes it to the QIfPtr. The tests use this call to make fresh devices, for example dev.n1
    // onward, and check get() for null.
    QIfPtr<IfDeviceInfo> device(const QString& name)
    {
        IfDeviceInfo* out = nullptr;
        m_core.app()->deviceManager()->device(name, &out);
        QIfPtr<IfDeviceInfo> info;
        info.adopt(out);
        return info;
    }

    // A device with one camera named `camera`.
    QIfPtr<IfDeviceInfo> cameraDevice(const QString& name, const QString& camera)
    {
        QIfPtr<IfDeviceInfo> info = device(name);
        // A one-bit array with bit 0 set, together with a count of 1, gives the "video" kind
        // exactly one channel, channel 0. The device text becomes the upper-cased name, for
        // example "DEV.CAMS".
        QBitArray bits(1);
        bits.setBit(0);
        info->setText(name.toUpper());
        info->setKindText("video", "Cameras");
        info->setKindChannels("video", bits, 1);
        info->setChannelName("video", 0, camera);
        return info;
    }

    QToolboxView* makeToolbox()
    {
        // No local or global settings and no parent. Keeping the toolbox in m_toolbox lets box()
        // and channels() find its children. Calling this again destroys the previous toolbox.
        m_toolbox = std::make_unique<QToolboxView>(&m_kov, QString(), nullptr, nullptr, QVariantHash(), nullptr);
        return m_toolbox.get();
    }

    QXmlComboBox* box() const { return m_toolbox->findChild<QXmlComboBox*>("devicesBox"); }
    QXmlTreeWidget* channels() const { return m_toolbox->findChild<QXmlTreeWidget*>("devicesWidget"); }

    QStringList listed() const
    {
        QStringList names;
        // Probes positions 0 to 49 of the box and skips those whose object is empty. Entries past
        // position 49 are not seen.
        for (int n = 0; n < 50; ++n) {
            const QString object = box()->objectAt(n);
            if (!object.isEmpty())
                names << object;
        }
        return names;
    }

    // The text of the first channel item of the devices tree.
    QString firstChannel() const
    {
        // The same walk as objectsOf, but it stops at the first item with an object and returns
        // its text. A tree without such an item gives an empty string.
        QTreeWidgetItemIterator it(channels());
        for (; *it; ++it) {
            auto* item = dynamic_cast<QXmlTreeWidgetItem*>(*it);
            if (item && !item->object().isEmpty())
                return item->text(0);
        }
        return QString();
    }

    void notice(IfUnknownObject* object, qint64 flags)
    {
        // Calls the private slot by name at once, in this thread, instead of waiting for a queued
        // notice. The assertion fails if no slot matches the argument types given.
        ASSERT_TRUE(QMetaObject::invokeMethod(m_toolbox.get(), "onDevicesChanged", Qt::DirectConnection,
                                              Q_ARG(IfUnknownObject*, object), Q_ARG(qint64, flags)));
    }

    // The declaration order sets destruction in reverse: m_toolbox goes first, and the temporary
    // directory goes last, after everything that may still write settings into it.
    QTemporaryDir m_dir;
    LoadedCore m_core;
    QSettingsManager m_settings;
    QKovTaskScheduler m_gui;
    QAdminManager m_admin;
    TestKov m_kov;
    std::unique_ptr<QToolboxView> m_toolbox;
};

TEST_F(ToolboxDevicesTest, TheOwnDeviceIsNeverOfferedAndAChosenDeviceShowsItsChannels)
{
    // The device "kov" exists in the manager, yet it must be missing from the list.
    ASSERT_NE(device("kov").get(), nullptr);
    QIfPtr<IfDeviceInfo> cams = cameraDevice("dev.cams", "Gate");
    makeToolbox();
    EXPECT_FALSE(listed().contains("kov"));
    // The message shows the whole list when the device is missing from it.
    ASSERT_TRUE(listed().contains("dev.cams")) << listed().join(",").toStdString();

    box()->setSelectedObject("dev.cams");
    ASSERT_EQ(box()->currentObject(), QString("dev.cams"));
    EXPECT_EQ(firstChannel(), QString("Gate"));
    QXmlTreeWidgetItem* camera = nullptr;
    // The same search as firstChannel, but it keeps the item itself so that it can become the
    // current item.
    for (QTreeWidgetItemIterator it(channels()); *it && !camera; ++it) {
        auto* item = dynamic_cast<QXmlTreeWidgetItem*>(*it);
        if (item && !item->object().isEmpty())
            camera = item;
    }
    ASSERT_NE(camera, nullptr);
    channels()->setCurrentItem(camera);
    std::unique_ptr<QMimeData> data(TreeDrag::of(channels()));
    ASSERT_NE(data, nullptr);
    // The drag text for the one camera of dev.cams. It carries the device name and channel index
    // 0.
    EXPECT_EQ(data->text(), QString("video.live.0.dev.cams.0"));
}

TEST_F(ToolboxDevicesTest, NoticesRebuildTheListOrTheShownDevicesTree)
{
    QIfPtr<IfDeviceInfo> cams = cameraDevice("dev.cams", "Gate");
    QIfPtr<IfDeviceInfo> other = cameraDevice("dev.other", "Hall");
    makeToolbox();
    box()->setSelectedObject("dev.cams");
    ASSERT_EQ(firstChannel(), QString("Gate"));

    const struct
    {
        qint64 flags;
        bool rebuilt;
    } cases[] = {{16, true}, {8, true}, {4, true}, {1, true}, {2, false}, {64, false}, {32, false},
                 {(qint64(1) << 32) | 8, true}, {qint64(1) << 33, false}};
    // A list notice has the list rebuilt a moment later; the notices of a
    // burst (one per server of a long list) share one rebuild.
    auto* refresh = m_toolbox->findChild<QTimer*>("deviceListRefresh");
    ASSERT_NE(nullptr, refresh);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // Each case adds a new device, dev.n1 to dev.n9, so a real rebuild can be seen in the
        // list.
        const QString name = QStringLiteral("dev.n%1").arg(++n);
        ASSERT_NE(nullptr, device(name).get());
        notice(nullptr, c.flags);
        // Checked right after the direct call: the rebuild is only scheduled here and runs when
        // the timer fires.
        EXPECT_EQ(c.rebuilt, refresh->isActive());
        if (c.rebuilt) {
            EXPECT_SOON(listed().contains(name), 5000);
            // Waiting for the timer to stop as well means the next case begins with no refresh
            // pending.
            EXPECT_SOON(!refresh->isActive(), 5000);
        }
        EXPECT_EQ(box()->currentObject(), QString("dev.cams")) << "the chosen device stays";
    }
    QSignalSpy rebuilds(refresh, &QTimer::timeout);
    // Fifty notices in a row while the timer runs. Each one that arrives during the wait must not
    // add its own rebuild.
    for (int i = 0; i < 50; ++i)
        notice(nullptr, 16);
    // wait returns at the first timeout, or false after 5000 ms.
    EXPECT_TRUE(rebuilds.wait(5000));
    // A notice of the cases above still in the GUI thread's queue on a slow
    // machine may add one more; fifty notices never make fifty rebuilds.
    rebuilds.wait(500);
    EXPECT_LE(rebuilds.size(), 2);

    // Flag 32 starts no list refresh in the table above. With a device object, it rebuilds the
    // channel tree only when that device is the one shown.
    cams->setChannelName("video", 0, "Yard");
    notice(other.get(), 32);
    EXPECT_EQ(firstChannel(), QString("Gate")) << "a rename on another device";
    notice(cams.get(), 32);
    EXPECT_EQ(firstChannel(), QString("Yard")) << "a rename on the shown device";

    // A real notice arrives through the GUI thread's queue.
    ASSERT_NE(nullptr, device("dev.late").get());
    EXPECT_SOON(listed().contains("dev.late"), 5000);
    EXPECT_EQ(box()->currentObject(), QString("dev.cams"));
}

TEST_F(ToolboxDevicesTest, RemovingAServerThatIsNoOvraServerFailsVisibly)
{
    QIfPtr<IfDeviceInfo> cams = cameraDevice("dev.cams", "Gate");
    makeToolbox();
    box()->setSelectedObject("dev.cams");
    QStringList boxes;
    // Answers each message box as it opens, records its title and text, and presses Ok. The
    // confirmation is thereby accepted, which is what leads to the error box.
    ModalDriver<QMessageBox> answer([&boxes](QMessageBox* shown) {
        boxes << shown->windowTitle() + ": " + shown->text();
        shown->button(QMessageBox::Ok)->click();
    });
    m_toolbox->findChild<QToolButton*>("delServer")->click();
    EXPECT_EQ(boxes, QStringList({"Remove server: Are you sure you want to remove this server ?",
                                  "Error: Can't remove this server !"}));
    EXPECT_EQ(box()->currentObject(), QString("dev.cams")) << "nothing else changes";
}

TEST_F(ToolboxDevicesTest, ChangingAChannelIconOffersTheIconsOfItsKind)
{
    QIconManager icons;
    icons.init(&m_kov);
    m_kov.parts.icons = &icons;
    m_kov.parts.iconManager = &icons;
    QIfPtr<IfDeviceInfo> cams = cameraDevice("dev.cams", "Gate");
    makeToolbox();
    box()->setSelectedObject("dev.cams");
    QStringList expected;
    for (const QString& name : icons.iconNames()) {
        if (name.startsWith("video"))
            expected << name;
    }
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_LT(expected.size(), icons.iconNames().size());
    QStringList offered;
    // Reads every entry of the dialog's combo box and rejects it, so no icon is changed.
    ModalDriver<QGetIconDialog> answer([&offered](QGetIconDialog* dialog) {
        auto* list = dialog->findChild<QComboBox*>("comboBox");
        for (int i = 0; i < list->count(); ++i)
            offered << list->itemText(i);
        dialog->reject();
    });
    ASSERT_TRUE(QMetaObject::invokeMethod(m_toolbox.get(), "changeItemIcon", Qt::DirectConnection,
                                          Q_ARG(QString, "video.live.0.dev.cams.0")));
    // Exactly one icon dialog was opened for the call.
    EXPECT_EQ(answer.seen, 1);
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(firstChannel(), QString("Gate")) << "the tree is built again";

    // Logged out, a right click offers nothing.
    m_admin.logOut();
    bool menu = false;
    // A menu's exec would block the direct call below. The probe fires every 20 ms from any nested
    // event loop, notes a popup menu and closes it, so the call returns either way and the flag
    // tells whether a menu appeared.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&menu] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menu = true;
            popup->close();
        }
    });
    probe.start(20);
    ASSERT_TRUE(QMetaObject::invokeMethod(m_toolbox.get(), "contextMenuForItem", Qt::DirectConnection,
                                          Q_ARG(QString, "video.live.0.dev.cams.0")));
    EXPECT_FALSE(menu);
    m_kov.parts.icons = nullptr;
    m_kov.parts.iconManager = nullptr;
    m_toolbox.reset();
}

TEST(ToolboxMetaObject, SlotsInTheirOrder)
{
    // Lists, in declaration order, the methods the class adds to its own meta-object: kind,
    // access, signature, parameter names and return type. The qint64 parameter appears as
    // qlonglong because moc stores normalized signatures.
    expectOwnMethods(QToolboxView::staticMetaObject,
                     {
                         {QMetaMethod::Slot, QMetaMethod::Public, "setDragEnabled(bool)", {"enable"}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Private, "setDeviceInfo(QString)", {"device"}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Private, "initLayouts()", {}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Private, "refreshViewList()", {}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Private, "refreshActionList()", {}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Private, "refreshDeviceList()", {}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Private, "onDevicesChanged(IfUnknownObject*,qlonglong)",
                          {"device", "flags"}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Private, "contextMenuForItem(QString)", {"object"}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Private, "changeItemIcon(QString)", {"object"}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Private, "onLoginChanged(bool)", {"enabled"}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Private, "addServer()", {}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Private, "delServer()", {}, "void"},
                     });
    // The layout tree's one signal comes before its slots, and its own setDragEnabled and
    // contextMenuForItem mirror the toolbox's slots.
    expectOwnMethods(QGridLayoutManagerView::staticMetaObject,
                     {
                         {QMetaMethod::Signal, QMetaMethod::Public, "newElementAdded(QString,bool)", {"object", "group"}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Public, "removeCurrentElement()", {}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Public, "addNewElement()", {}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Public, "onItemTextEdited(QString,QString)", {"object", "text"}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Public, "updateButtons()", {}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Public, "refresh(QString,int)", {"object", "reason"}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Public, "setCurrentLayout(QString)", {"newLayout"}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Public, "setDragEnabled(bool)", {"enable"}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Public, "contextMenuForItem(QString)", {"object"}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Private, "changeCurrentViewForWindow()", {}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Private, "showLayoutOnMonitor(QString)", {"layout"}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Private, "onLoginChanged()", {}, "void"},
                     });
    // The icon dialog adds three private slots of its own.
    expectOwnMethods(QGetIconDialog::staticMetaObject,
                     {
                         {QMetaMethod::Slot, QMetaMethod::Private, "updateIconList()", {}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Private, "okPressed()", {}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Private, "restoreDefaultPressed()", {}, "void"},
                     });
}

} // namespace
