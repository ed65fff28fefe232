// The add-server wizard and the device plug-in end to end: core loaded from
// the application folder, a connected local profile and the simulated
// recording server.
#include "CameraLayoutTree.h"
#include "CoreObject.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "KovDeviceOvra.h"
#include "ModalDriver.h"
#include "OvraFixture.h"
#include "OvraSimRecords.h"
#include "QToolboxAddServerDialog.h"

#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using synctest::BoxAnswerer;
using synctest::kTimeoutMs;

namespace {

// A server no one answers: its entry stays unconnected.
const OvraServerEntry kDeadServer{"127.0.0.1", 1, "x", "y"};

// Fills the dialog's four fields by object name; the texts are taken as given, empty ones
// included.
void fill(QToolboxAddServerDialog* dialog, const QString& address, const QString& port, const QString& login,
          const QString& password)
{
    dialog->findChild<QLineEdit*>("address")->setText(address);
    dialog->findChild<QLineEdit*>("port")->setText(port);
    dialog->findChild<QLineEdit*>("login")->setText(login);
    dialog->findChild<QLineEdit*>("password")->setText(password);
}

void press(QWidget* dialog, const char* button)
{
    dialog->findChild<QPushButton*>(button)->click();
}

// Writes each entry as address:port:login:password, so whole lists compare in one check.
QStringList describe(const QList<OvraServerEntry>& list)
{
    QStringList out;
    for (const OvraServerEntry& e : list)
        out << QStringLiteral("%1:%2:%3:%4").arg(e.address).arg(e.port).arg(e.login).arg(e.password);
    return out;
}

} // namespace

TEST_F(OvraTest, WizardAddsTheServerInTheFreeSlotAndMakesItsLayouts)
{
    connectProfile(5);
    // The list the operator finds: the simulated server's slot left free.
    ASSERT_TRUE(setOvraServerList(&m_kov, nullptr, {kDeadServer, OvraServerEntry(), kDeadServer}));
    ASSERT_EQ(3, serverList().size());
    // Core drops the simulated server with its slot: what it logs from now
    // on comes from the wizard's entry.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_sim->connectionCount(0) == 0; }, kTimeoutMs));
    // Cleared so that the login records below come only from the wizard's connection.
    m_sim->log().clear();

    QToolboxAddServerDialog dialog(&m_kov, nullptr);
    dialog.show();
    // There is no id before OK, and the port field starts at 9000.
    EXPECT_EQ(QString(), dialog.serverId());
    EXPECT_EQ(QLineEdit::Password, dialog.findChild<QLineEdit*>("password")->echoMode());
    EXPECT_EQ("9000", dialog.findChild<QLineEdit*>("port")->text());
    fill(&dialog, "127.0.0.1", QString::number(m_sim->port()), "op", "pw");
    press(&dialog, "okButton");
    // The id is known as soon as OK writes the entry, before the connection is made.
    EXPECT_EQ("ovra.002", dialog.serverId());
    const QList<OvraServerEntry> list = serverList();
    ASSERT_EQ(3, list.size());
    EXPECT_EQ(describe({simEntry()}).first(), describe(list).at(1));

    auto* info = dialog.findChild<QLabel*>("infoMessage");
    EXPECT_EQ("Connecting to 127.0.0.1. Please wait ...", info->text());
    // The dialog accepts and hides itself once core reports the connection.
    ASSERT_TRUE(QTest::qWaitFor([&dialog] { return dialog.result() == QDialog::Accepted; }, kTimeoutMs));
    EXPECT_EQ("Connected !", info->text());
    EXPECT_FALSE(dialog.isVisible());
    // The simulated server, which checks credentials, took the login the
    // operator typed.
    const auto logins = m_sim->log().records(0, ovrasim::RecordLogin);
    ASSERT_FALSE(logins.empty());
    // The login and the password are each read from their own field of the first login record.
    EXPECT_EQ("op", logins.front().text(0, 30));
    EXPECT_EQ("pw", logins.front().text(30, 30));

    int groups = 0;
    // Five cameras give two four-area layouts and one sixteen-area layout, all in one group named
    // after the server.
    const QList<CameraLayout> layouts = cameraLayouts(m_layouts.get(), "OvraSim", &groups);
    EXPECT_EQ(1, groups);
    ASSERT_EQ(3, layouts.size());
    EXPECT_EQ("Camera C1-C4", layouts.at(0).text);
    EXPECT_EQ("Camera C5-C8", layouts.at(1).text);
    EXPECT_EQ("Camera C1-C16", layouts.at(2).text);
    // Each camera on its last stream; the rest of the areas empty.
    EXPECT_EQ(QStringList({"video.live.0.ovra.002.4/2", "", "", ""}), layouts.at(1).views);
    for (int area = 0; area < 16; ++area)
        EXPECT_EQ(area < 5 ? QStringLiteral("video.live.0.ovra.002.%1/2").arg(area) : QString(),
                  layouts.at(2).views.at(area));
}

TEST_F(OvraTest, WizardRefusesIncompleteInputAndLeavesTheListAlone)
{
    connectProfile(1);
    const QStringList before = describe(serverList());
    const struct
    {
        const char* address;
        const char* port;
        const char* login;
        const char* password;
    } cases[] = {{"127.0.0.1", "0", "op", "pw"}, {"127.0.0.1", "abc", "op", "pw"}, {"127.0.0.1", "", "op", "pw"},
                 {"", "9000", "op", "pw"},       {"127.0.0.1", "9000", "", "pw"},  {"127.0.0.1", "9000", "op", ""}};
    QToolboxAddServerDialog dialog(&m_kov, nullptr);
    dialog.show();
    BoxAnswerer boxes({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok,
                       QMessageBox::Ok});
    // A zero, non-numeric or empty port and an empty address, login or password are each refused
    // with a box; the dialog stays open with no id.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.address) + "|" + c.port + "|" + c.login + "|" + c.password);
        fill(&dialog, c.address, c.port, c.login, c.password);
        press(&dialog, "okButton");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(QString(), dialog.serverId());
    }
    ASSERT_EQ(6, boxes.boxes.size());
    for (const auto& box : boxes.boxes) {
        EXPECT_EQ("Error", box.title);
        EXPECT_EQ("Incorrect address, port, login or password !", box.text);
    }
    // None of the refused inputs reached core's list.
    EXPECT_EQ(before, describe(serverList()));
}

TEST_F(OvraTest, WizardReplacesOnASecondOkAndAsksForAnotherServerAfterCancel)
{
    connectProfile(1);
    ASSERT_TRUE(setOvraServerList(&m_kov, nullptr, {simEntry()}));
    // A server that never answers, so the dialog waits until Cancel.
    ModalDriver<QToolboxAddServerDialog> driver([this](QToolboxAddServerDialog* dialog) {
        fill(dialog, "127.0.0.1", "1", "a", "b");
        press(dialog, "okButton");
        EXPECT_EQ("ovra.002", dialog->serverId());
        fill(dialog, "127.0.0.1", "2", "a", "b");
        press(dialog, "okButton");
        // The second OK reuses the slot of the first, index 1, right after the simulated server.
        EXPECT_EQ("ovra.002", dialog->serverId());
        press(dialog, "cancelButton");
    });
    // No ends the wizard at the question that follows Cancel.
    BoxAnswerer boxes({QMessageBox::No});
    runServerWizard(&m_kov, nullptr);

    EXPECT_EQ(1, driver.seen);
    ASSERT_EQ(1, boxes.boxes.size());
    EXPECT_EQ("Connection wizard", boxes.boxes.at(0).title);
    EXPECT_EQ("Server added. Do you want to add another server ?", boxes.boxes.at(0).text);
    EXPECT_EQ(QStringList({"Yes", "No"}), boxes.boxes.at(0).buttons);
    EXPECT_FALSE(boxes.boxes.at(0).hasDefault);
    // Only the second attempt is left in slot 1, as it replaced the first.
    EXPECT_EQ(describe({simEntry(), {"127.0.0.1", 2, "a", "b"}}), describe(serverList()));
}

TEST_F(OvraTest, DevicePluginRegistersThePagesAndListsTheServerPage)
{
    KovDeviceOvra plugin;
    EXPECT_EQ("pluginDeviceOvra", plugin.objectName());
    EXPECT_NE(nullptr, qobject_cast<KovPluginInterface*>(&plugin));
    ASSERT_TRUE(plugin.init(QString(), &m_kov));
    EXPECT_EQ(1, m_kov.testLog.count("initialized"));
    EXPECT_EQ("pluginDeviceOvra", m_kov.testLog.lines().last().id);
    for (const char* type : {"OvraManagerConfig", "OvraCameraConfig"}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(m_views.isRegistered(type));
        EXPECT_TRUE(m_views.hasFlags(type, 0));
        // Every mask from 1 to 63 must be reported unset for both page types.
        for (int mask = 1; mask < 64; ++mask)
            EXPECT_FALSE(m_views.hasFlags(type, mask)) << mask;
    }

    IfDeviceInfo* out = nullptr;
    // Core's device named kov gives the tree items, and the server page entry must be among them.
    m_core.app()->deviceManager()->device("kov", &out);
    QIfPtr<IfDeviceInfo> device;
    device.adopt(out);
    ASSERT_TRUE(device);
    QDomDocument doc;
    QDomElement root = doc.createElement("item");
    doc.appendChild(root);
    device->treeItems(QString(), root, true, 1);
    const QString xml = doc.toString();
    EXPECT_TRUE(xml.contains("object=\"OvraManagerConfig.object.OvraConnectionManager.kov\"")) << qPrintable(xml);
    EXPECT_TRUE(xml.contains("text=\"Video servers\"")) << qPrintable(xml);
    EXPECT_TRUE(xml.contains("icon=\"ovra\"")) << qPrintable(xml);

    // exit logs under the plug-in's id.
    plugin.exit();
    EXPECT_EQ("exited", m_kov.testLog.lines().last().message);
    EXPECT_EQ("pluginDeviceOvra", m_kov.testLog.lines().last().id);
}

TEST(QToolboxAddServerDialogTest, AFailedAddClosesTheDialogWithoutAServer)
{
    // No core: the list cannot be read.
    TestKov kov;
    // Without a core the add fails: one box, a rejected and hidden dialog, and no id.
    QToolboxAddServerDialog dialog(&kov, nullptr);
    dialog.show();
    fill(&dialog, "127.0.0.1", "9000", "op", "pw");
    BoxAnswerer boxes({QMessageBox::Ok});
    press(&dialog, "okButton");
    ASSERT_EQ(1, boxes.boxes.size());
    EXPECT_EQ("Adding new server failed !", boxes.boxes.at(0).text);
    EXPECT_EQ(QDialog::Rejected, dialog.result());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(QString(), dialog.serverId());
}

TEST(OvraDevicePlugin, WithoutCoresOvraPluginNothingIsRegisteredOrLogged)
{
    TestKov kov;
    QViewManager views;
    views.init();
    kov.parts.views = &views;
    KovDeviceOvra plugin;
    // init fails before logging or registering anything; exit below still logs.
    EXPECT_FALSE(plugin.init(QString(), &kov));
    EXPECT_TRUE(kov.testLog.lines().isEmpty());
    EXPECT_FALSE(views.isRegistered("OvraManagerConfig"));
    EXPECT_FALSE(views.isRegistered("OvraCameraConfig"));
    // Exit is logged even when set-up failed.
    plugin.exit();
    ASSERT_EQ(1, kov.testLog.lines().size());
    EXPECT_EQ("exited", kov.testLog.lines().at(0).message);
}
