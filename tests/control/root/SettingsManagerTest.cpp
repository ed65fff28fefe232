/*
 * Tests the settings manager itself. It covers local settings in kov.ini under the settings path,
 * child removal there, which server ids are accepted, connect and disconnect, and removing a
 * top-level server group. The plain fixture connects no server, so each test connects one when it
 * needs it. Results are checked on disk with diskText or read back through a separate QSettings.
 */
#include "SettingsFixture.h"

#include "LocalSettingsInterface.h"
#include "QSettingsGlobal.h"
#include "QSettingsGroup.h"

#include <QDir>
#include <QFile>
#include <QRect>
#include <QSize>
#include <QSettings>

namespace {

using Local = std::unique_ptr<LocalSettingsInterface>;

} // namespace

TEST_F(SettingsTest, LocalSettingsLiveInTheMachineFileUnderTheSettingsPath)
{
    {
        // The handles in this block are gone before the file is read below.
        Local alerts(m_manager->localSettings("alertMessages"));
        alerts->setValue("shown", 3);
        // A "/" in a key makes a subkey, which the INI text writes with a backslash.
        alerts->setValues({{"size", QSize(4, 5)}, {"sub/key", "x"}});
        EXPECT_EQ(QVariantHash({{"shown", 3}, {"size", QSize(4, 5)}, {"sub/key", "x"}}), alerts->values());

        // The file's root, and its child named x on the group ".x".
        Local root(m_manager->localSettings(QString()));
        root->setValue("top", true);
        Local child(root->child("x"));
        child->setValue("k", "v");
        // Each level adds a dot, so the grandchild's group is ".x.y".
        Local grandChild(child->child("y"));
        grandChild->setValue("k", "w");
    }

    // Qt's INI encodings stay, so other readers of the file get the types back.
    const QString text = diskText(path() + "/kov.ini");
    EXPECT_TRUE(text.contains("[alertMessages]\nshown=3\nsize=@Size(4 5)\nsub\\key=x\n")) << qPrintable(text);
    QSettings file(path() + "/kov.ini", QSettings::IniFormat);
    EXPECT_EQ(3, file.value("alertMessages/shown").toInt());
    EXPECT_EQ(QSize(4, 5), file.value("alertMessages/size").toSize());
    EXPECT_TRUE(file.value("top").toBool());
    EXPECT_EQ("v", file.value(".x/k").toString());
    EXPECT_EQ("w", file.value(".x.y/k").toString());
}

TEST_F(SettingsTest, LocalRemoveChildTakesTheChildAndItsDescendantsOnly)
{
    {
        QSettings file(path() + "/kov.ini", QSettings::IniFormat);
        // The near misses are a longer name with the same prefix, the same child under another
        // window, and a name that differs only in case.
        for (const char* section : {"window1", "window1.panel", "window1.panel.left", "window1.panelx",
                                    "window2.panel", "Window1.panel"})
            file.setValue(QString(section) + "/k", 1);
    }
    Local window(m_manager->localSettings("window1"));
    m_log.clear();
    window->removeChild("panel");

    QSettings file(path() + "/kov.ini", QSettings::IniFormat);
    // Only window1.panel and window1.panel.left are gone; the case-different Window1.panel stays.
    EXPECT_EQ(QStringList({"Window1.panel", "window1", "window1.panelx", "window2.panel"}),
              file.childGroups());
    EXPECT_EQ(1, m_log.debugs(" local settings: removed group window1.panel"));
    EXPECT_EQ(1, m_log.debugs(" local settings: removed group window1.panel.left"));
    // The two removed-group lines are the only output.
    EXPECT_EQ(2, m_log.lines().size());
}

TEST_F(SettingsTest, OnlyAValidGroupNameIsAcceptedAsServerId)
{
    struct Case
    {
        const char* id;
        bool accepted;
    };
    const Case cases[] = {
        {"connection1", true}, {"{0a-B_}", true}, {"Z", true}, {"{", true},
        {"a.b", false}, {"1abc", false}, {"", false}, {"-a", false}, {"_a", false},
        {"a/b", false}, {"..", false}, {"a b", false}, {"a\nb", false}, {"ä", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case gets a new manager, so an id accepted earlier cannot make a later connect fail
        // as already connected.
        QSettingsManager manager;
        manager.setSettingsPath(path());
        m_log.clear();
        EXPECT_EQ(c.accepted, manager.connectServer(QString::fromUtf8(c.id)));
        // After a refusal, serverId stays empty.
        EXPECT_EQ(c.accepted ? QString::fromUtf8(c.id) : QString(), manager.serverId());
        if (c.accepted) {
            EXPECT_EQ(1, m_log.debugs(QString(" settings manager: connected to ") + c.id));
        } else {
            EXPECT_EQ(1, m_log.warnings(QString(" settings manager: invalid server id '%1' refused")
                                             .arg(QString::fromUtf8(c.id))));
        }
    }
}

TEST_F(SettingsTest, HandlesAreReadOnlyUntilAServerIsConnected)
{
    // Before a connect the handle is born deleted and logs a warning, yet it can still be read.
    Handle before = handle("layoutManager");
    EXPECT_TRUE(before->isDeleted());
    EXPECT_EQ(1, m_log.warnings(" settings: deleted object created: layoutManager "));
    EXPECT_FALSE(before->modify());

    ASSERT_TRUE(m_manager->connectServer("connection1"));
    EXPECT_TRUE(before->isDeleted()) << "a connect never revives an old handle";

    Handle layouts = handle("layoutManager");
    EXPECT_FALSE(layouts->isDeleted());
    // For this server and group the file is <path>/connection1/layoutManager.ini.
    EXPECT_EQ(serverFile("connection1", "layoutManager"),
              static_cast<QSettingsGlobal*>(layouts.get())->group()->filePath());
    ASSERT_TRUE(layouts->lock());
    layouts->setValue("xml", "<layouts/>");
    layouts->setValues({{"rect", QRect(1, 2, 3, 4)}});
    // Unlocking writes the file at once.
    ASSERT_TRUE(layouts->unlock());
    EXPECT_TRUE(diskText(serverFile("connection1", "layoutManager")).contains("rect=@Rect(1 2 3 4)"));
    {
        QSettings file(serverFile("connection1", "layoutManager"), QSettings::IniFormat);
        EXPECT_EQ("<layouts/>", file.value("layoutManager/xml").toString());
        EXPECT_EQ(QRect(1, 2, 3, 4), file.value("layoutManager/rect").toRect());
    }

    // A second handle on the group is refused while the first holds the lock.
    ASSERT_TRUE(layouts->modify());
    Handle second = handle("layoutManager");
    m_log.clear();
    EXPECT_FALSE(second->modify());
    EXPECT_EQ(1, m_log.warnings(" settings: group modification 'layoutManager' failed !"));
    // The refused write is dropped, so the value stays the one written under the lock.
    second->setValue("xml", "<lost/>");
    EXPECT_EQ(1, m_log.warnings(" settings: Trying to write to group layoutManager without write lock"));
    EXPECT_EQ("<layouts/>", second->value("xml").toString());
    // Both read the same group; the old deleted handle reads it too.
    EXPECT_EQ(QRect(1, 2, 3, 4), second->value("rect").toRect());
    EXPECT_EQ(QVariantHash({{"xml", "<layouts/>"}, {"rect", QRect(1, 2, 3, 4)}}), second->values());
}

TEST_F(SettingsTest, ASecondConnectKeepsTheFirstIdAndAStrayDisconnectDoesNothing)
{
    // A disconnect without a server logs nothing and creates nothing in the settings path.
    m_manager->disconnectServer();
    EXPECT_TRUE(m_log.lines().isEmpty());
    EXPECT_TRUE(QDir(path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    ASSERT_TRUE(m_manager->connectServer("first"));
    m_log.clear();
    // The first id stays until a disconnect, which empties serverId.
    EXPECT_FALSE(m_manager->connectServer("second"));
    EXPECT_EQ("first", m_manager->serverId());
    EXPECT_EQ(1, m_log.warnings(" settings manager: already connected to first, 'second' refused"));
    Handle h = handle("window1");
    EXPECT_EQ(serverFile("first", "window1"), static_cast<QSettingsGlobal*>(h.get())->group()->filePath());

    m_log.clear();
    m_manager->disconnectServer();
    EXPECT_EQ(1, m_log.debugs(" settings manager: setDelete() to all groups "));
    EXPECT_EQ(1, m_log.debugs(" settings manager: disconnected  "));
    EXPECT_TRUE(m_manager->serverId().isEmpty());
    EXPECT_TRUE(h->isDeleted());
    // After the disconnect a new id is accepted.
    ASSERT_TRUE(m_manager->connectServer("second"));
}

TEST_F(SettingsTest, AReconnectReadsFilesReplacedWhileDisconnected)
{
    ASSERT_TRUE(m_manager->connectServer("c1"));
    {
        // The handle is dropped before the disconnect.
        Handle h = handle("window1");
        ASSERT_TRUE(h->lock());
        h->setValue("k", "old");
        ASSERT_TRUE(h->unlock());
    }
    m_manager->disconnectServer();

    // The file is replaced on disk, as a download from the management server does.
    {
        QFile out(serverFile("c1", "window1"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write("[window1]\nk=downloaded\n");
    }
    // The reconnect must read the replaced file rather than values kept from before.
    ASSERT_TRUE(m_manager->connectServer("c1"));
    EXPECT_EQ("downloaded", handle("window1")->value("k").toString());
}

TEST_F(SettingsTest, RemoveGlobalSettingsClearsATopLevelGroupAndDeletesItsHandles)
{
    // With no server connected there is no group to remove.
    m_manager->removeGlobalSettings("window1");  // not connected: nothing
    ASSERT_TRUE(m_manager->connectServer("c1"));
    Handle window = handle("window1");
    ASSERT_TRUE(window->lock());
    window->setValue("k", 1);
    Handle panel(window->child("panel"));
    ASSERT_TRUE(window->unlock());
    Handle other = handle("window2");
    ASSERT_TRUE(other->lock());
    other->setValue("k", 2);
    ASSERT_TRUE(other->unlock());

    m_log.clear();
    // A dotted name is not a top-level group, so the call does nothing and logs nothing.
    m_manager->removeGlobalSettings("window1.panel");  // invalid name: nothing
    EXPECT_TRUE(m_log.lines().isEmpty());
    m_manager->removeGlobalSettings("window1");
    EXPECT_EQ(1, m_log.debugs(" settings: removed top-level group 'window1' "));
    EXPECT_TRUE(window->isDeleted());
    EXPECT_TRUE(panel->isDeleted());
    EXPECT_FALSE(other->isDeleted());
    // The handle still reads, but the group's keys are gone in memory as well as on disk.
    EXPECT_FALSE(window->value("k").isValid());
    EXPECT_FALSE(diskText(serverFile("c1", "window1")).contains("k="));
    EXPECT_TRUE(diskText(serverFile("c1", "window2")).contains("k=2"));
}
