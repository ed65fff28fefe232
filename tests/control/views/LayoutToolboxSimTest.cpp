// The layout tree and the toolbox against the real core connected to the
// simulated recording server with four cameras: a new layout filled with
// them, the server's cameras offered for dragging, and the server removed
// and added again with the toolbox's buttons.
#include "IfApp.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "LocalSettingsFile.h"
#include "ModalDriver.h"
#include "OvraServerList.h"
#include "QAdminManager.h"
#include "QGridLayoutManager.h"
#include "QGridLayoutManagerView.h"
#include "QGridLayoutSettings.h"
#include "QIfPtr.h"
#include "QKovTaskScheduler.h"
#include "QSettingsManager.h"
#include "QToolboxAddServerDialog.h"
#include "QToolboxView.h"
#include "QWindowManager.h"
#include "QWindowState.h"
#include "QXmlAction.h"
#include "QXmlComboBox.h"
#include "QXmlTreeWidget.h"
#include "QXmlTreeWidgetItem.h"
#include "TestKov.h"
#include "TestSimCore.h"
#include "TestWait.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The drag data the tree's own drag carries for its current item.
struct SimTreeDrag : QXmlTreeWidget
{
    // The struct only names the protected currentDragData through a pointer-to-member, and calling
    // that pointer on the given tree reaches the method on a plain QXmlTreeWidget; the test wraps
    // the returned QMimeData in a unique_ptr and deletes it.
    static QMimeData* of(const QXmlTreeWidget* tree) { return (tree->*(&SimTreeDrag::currentDragData))(); }
};

// The cameras of this server are addressed as video.live.0.ovra.001.<n>, which the tests expect
// for areas and tree items.
const QString Server = QStringLiteral("ovra.001");

class LayoutToolboxSimTest : public ::testing::Test
{
protected:
    // The simulated core must be connected and report all four cameras before any GUI part is
    // built, so the later steps work on a full device list.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_sim = std::make_unique<TestSimCore>(TestSimCore::fourMixedCameras(), m_dir.path());
        ASSERT_NE(nullptr, m_sim->app()) << qPrintable(m_sim->core().error());
        ASSERT_TRUE(m_sim->connect());
        IfDeviceManager* devices = m_sim->app()->deviceManager();
        // cameraCount() returns 0 while the device is still unknown, so this waits up to 10000 ms
        // for both the connection and the camera list.
        ASSERT_SOON(devices->isConnected(Server) && cameraCount() == 4, 10000);

        setLocalSettingsFile(m_dir.path());
        // Settings live in the "gui" subfolder of the temporary directory, and connecting "site"
        // makes layout files appear under gui/site, as the first test reads back.
        m_settings.setSettingsPath(m_dir.path() + "/gui");
        ASSERT_TRUE(m_settings.connectServer("site"));
        m_kov.parts.app = m_sim->app();
        m_kov.parts.settings = &m_settings;
        m_kov.parts.settingsManager = &m_settings;
        m_kov.parts.guiThread = &m_gui;
        m_kov.parts.taskScheduler = &m_gui;
        // The admin manager is initialised only after app, settings and scheduler are in m_kov,
        // and the layout and window managers are built only after the admin parts are set.
        m_admin.init(&m_kov);
        m_kov.parts.admin = &m_admin;
        m_kov.parts.adminManager = &m_admin;
        // Logs in with an empty string as the argument.
        ASSERT_TRUE(m_admin.logIn(QString()));
        m_layouts = std::make_unique<QGridLayoutManager>(&m_kov, nullptr);
        m_kov.parts.layouts = m_layouts.get();
        m_kov.parts.gridLayoutManager = m_layouts.get();
        m_layouts->initialize();
        m_windows = std::make_unique<QWindowManager>(&m_kov, nullptr);
        m_kov.parts.windows = m_windows.get();
        m_kov.parts.windowManager = m_windows.get();
    }

    // Teardown runs roughly against setup's order, and the simulated core goes last because
    // m_kov.parts.app still points into it.
    void TearDown() override
    {
        m_admin.logOut();
        m_windows.reset();
        m_layouts.reset();
        m_settings.disconnectServer();
        m_sim.reset();
    }

    // If device() leaves out as nullptr, info stays empty and the count is 0; otherwise it is the
    // number of names that objectNames("video", 0) returns.
    int cameraCount()
    {
        IfDeviceInfo* out = nullptr;
        m_sim->app()->deviceManager()->device(Server, &out);
        QIfPtr<IfDeviceInfo> info;
        info.adopt(out);
        return info ? info->objectNames("video", 0).size() : 0;
    }

    // Same lookup as cameraCount(), but yields the device's display text, or an empty string when
    // the device is unknown.
    QString serverText()
    {
        IfDeviceInfo* out = nullptr;
        m_sim->app()->deviceManager()->device(Server, &out);
        QIfPtr<IfDeviceInfo> info;
        info.adopt(out);
        return info ? info->text() : QString();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TestSimCore> m_sim;
    QSettingsManager m_settings;
    QKovTaskScheduler m_gui;
    QAdminManager m_admin;
    TestKov m_kov;
    std::unique_ptr<QGridLayoutManager> m_layouts;
    std::unique_ptr<QWindowManager> m_windows;
};

TEST_F(LayoutToolboxSimTest, ANewTwoByTwoLayoutShowsTheFourCameras)
{
    ASSERT_EQ(QString("layoutGroup.g"), m_layouts->addGroup("g", "G", ""));
    ASSERT_EQ(QString("layout.x"), m_layouts->addLayout("x", "layout.grid2x2c4", "X", 10, "layoutGroup.g"));
    QGridLayoutManagerView view(&m_kov, "GridLayoutManager", nullptr, nullptr, QVariantHash{{"window", "window1"}},
                                nullptr);
    view.resize(400, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Clicking the layout's row makes it current in the tree and the view of window1.
    QTest::mouseClick(view.tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view.tree()->visualItemRect(view.tree()->itemByObject("layout.x")).center());
    ASSERT_EQ(view.tree()->currentObject(), QString("layout.x"));
    ASSERT_EQ(m_windows->windowState("window1")->view(), QString("layout.x"));

    // "New group" first, then the catalogue's groups; the type is picked in
    // its group's sub-menu.
    QStringList catalogue;
    // The expected top menu is "New group" followed by the text attribute of each top-level type
    // element, in document order.
    for (QDomElement e = m_layouts->types().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        catalogue << e.attribute("text");
    ASSERT_FALSE(catalogue.isEmpty());
    QStringList entries;
    QTimer pick;
    // The add button's menu runs its own event loop, so this timer acts inside it. On the first
    // visible popup it records the top-level entries. Then it picks the 2x2 type with Return if
    // this menu holds it, or opens the sub-menu that holds it with Right.
    QObject::connect(&pick, &QTimer::timeout, [&pick, &entries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        if (entries.isEmpty()) {
            for (QAction* action : menu->actions())
                entries << action->text();
        }
        for (QAction* action : menu->actions()) {
            auto* xml = qobject_cast<QXmlAction*>(action);
            if (xml && xml->object() == "layout.grid2x2c4") {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                pick.stop();
                return;
            }
        }
        for (QAction* action : menu->actions()) {
            // The active-action check stops the same sub-menu from being reopened on every tick
            // while it is already open.
            if (action->menu() && menu->activeAction() != action) {
                for (QAction* inner : action->menu()->actions()) {
                    auto* xml = qobject_cast<QXmlAction*>(inner);
                    if (xml && xml->object() == "layout.grid2x2c4") {
                        menu->setActiveAction(action);
                        QTest::keyClick(menu, Qt::Key_Right);
                        return;
                    }
                }
            }
        }
    });
    pick.start(20);
    QTest::mouseClick(view.findChild<QPushButton*>("addPushButton"), Qt::LeftButton);
    // Stops the timer in case the type was never found, so it cannot fire after this test step.
    pick.stop();
    EXPECT_EQ(entries, QStringList{"New group"} + catalogue);

    // The new layout becomes window1's view, and its generated id starts with "layout.id".
    const QString added = m_windows->windowState("window1")->view();
    ASSERT_TRUE(added.startsWith("layout.id")) << added.toStdString();
    QStringList group;
    for (const auto& child : m_layouts->groupLayouts("layoutGroup.g"))
        group << child.first;
    EXPECT_TRUE(group.contains(added)) << "beside the current layout, in its group";
    EXPECT_EQ(m_layouts->elementText(added), QString("2x2 grid, 4 cameras"));
    EXPECT_EQ(m_layouts->elementTime(added), 5);
    QGridLayoutSettings* layout = m_layouts->layout(added);
    ASSERT_NE(layout, nullptr);
    // Each area n gets camera n, so area 2 shows video.live.0.ovra.001.2.
    for (int area = 0; area < 4; ++area)
        EXPECT_EQ(layout->view(area), QString("video.live.0.ovra.001.%1").arg(area)) << area;

    // After the add, the new layout's name is open in a line editor in the tree. Select-all then
    // typing replaces the name, and Return commits it.
    QLineEdit* editor = view.tree()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "the name is open for editing";
    editor->selectAll();
    QTest::keyClicks(editor, "Lobby");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ_SOON(QString("Lobby"), m_layouts->elementText(added), 5000);
    QFile stored(m_dir.filePath("gui/site/layoutManager.ini"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << qPrintable(stored.fileName());
    EXPECT_TRUE(stored.readAll().contains("Lobby"));
    EXPECT_EQ(m_windows->windowState("window1")->view(), added);
}

TEST_F(LayoutToolboxSimTest, TheToolboxOffersTheServersCameras)
{
    QToolboxView toolbox(&m_kov, QString(), nullptr, nullptr, QVariantHash(), nullptr);
    auto* box = toolbox.findChild<QXmlComboBox*>("devicesBox");
    auto* tree = toolbox.findChild<QXmlTreeWidget*>("devicesWidget");
    QStringList listed;
    // Rows are probed up to 50; rows that yield an empty object name are skipped.
    for (int n = 0; n < 50; ++n) {
        if (!box->objectAt(n).isEmpty())
            listed << box->objectAt(n);
    }
    EXPECT_TRUE(listed.contains(Server)) << listed.join(",").toStdString();
    EXPECT_FALSE(listed.contains("kov"));
    // The one server is chosen from the start, its cameras listed.
    EXPECT_EQ(box->currentObject(), Server);
    EXPECT_NE(tree->itemByObject("video.live.0.ovra.001.0"), nullptr);

    // Selecting the already current server must leave it current and show it under the device's
    // own text.
    box->setSelectedObject(Server);
    ASSERT_EQ(box->currentObject(), Server);
    EXPECT_EQ(box->currentText(), serverText()) << "under the server's name";
    QXmlTreeWidgetItem* camera = tree->itemByObject("video.live.0.ovra.001.0");
    ASSERT_NE(camera, nullptr);
    tree->setCurrentItem(camera);
    // The drag data of the selected camera carries its object name as plain text.
    std::unique_ptr<QMimeData> data(SimTreeDrag::of(tree));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QString("video.live.0.ovra.001.0"));

    // The shown server is removed from core's list: its entry is emptied,
    // and no error is shown.
    QStringList boxes;
    // Each message box that opens is recorded by its title and answered with OK, so the removal
    // runs without blocking the test.
    ModalDriver<QMessageBox> answer([&boxes](QMessageBox* shown) {
        boxes << shown->windowTitle();
        shown->button(QMessageBox::Ok)->click();
    });
    toolbox.findChild<QToolButton*>("delServer")->click();
    EXPECT_EQ(boxes, QStringList({"Remove server"}));
    QList<OvraServerEntry> servers;
    ASSERT_TRUE(getOvraServerList(&m_kov, nullptr, servers));
    ASSERT_FALSE(servers.isEmpty());
    // After removal the first server slot of core's list is free, and within 10000 ms the box no
    // longer shows the server.
    EXPECT_TRUE(servers.first().isFree());
    ASSERT_SOON(box->currentObject() != Server, 10000);

    // The administrator adds it again with the toolbox's button: once the
    // dialog has connected it, the box shows the new server.
    ModalDriver<QToolboxAddServerDialog> wizard([this](QToolboxAddServerDialog* dialog) {
        dialog->findChild<QLineEdit*>("address")->setText("127.0.0.1");
        dialog->findChild<QLineEdit*>("port")->setText(QString::number(m_sim->sim().port()));
        dialog->findChild<QLineEdit*>("login")->setText("op");
        dialog->findChild<QLineEdit*>("password")->setText("pw");
        dialog->findChild<QPushButton*>("okButton")->click();
    });
    toolbox.findChild<QToolButton*>("addServer")->click();
    EXPECT_EQ(1, wizard.seen);
    // After the click returns, the box shows the server again and the device manager reports it
    // connected.
    EXPECT_EQ(Server, box->currentObject());
    EXPECT_TRUE(m_sim->app()->deviceManager()->isConnected(Server));
}

} // namespace
