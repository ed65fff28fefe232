// The root's PTZ control window against the real core and the simulated
// recording server: made with its default buttons on connect, its buttons
// drive the current camera, its size opens only to an administrator and is
// stored on the server, its position on this machine, and stored button
// lists are read back as they stand.
#include "ActionManagerInterface.h"
#include "GlobalSettingsInterface.h"
#include "LoadedCore.h"
#include "LocalSettingsInterface.h"
#include "PtzSite.h"
#include "QKov.h"
#include "QPtzControlView.h"
#include "TestOvraServerList.h"
#include "TestWait.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One group name serves both the server-stored handle (size, button lists) and the local one
// (position).
const QString kGroup = QStringLiteral("PtzControlView");

// id -> "x,y,w,h style" of every placed button.
using Placed = QMap<QString, QString>;

// A button at column 2, row 1, one cell wide and high, with style 0 gives "2,1,1,1 0".
QString describe(const QRect& cells, int style)
{
    return QStringLiteral("%1,%2,%3,%4 %5").arg(cells.x()).arg(cells.y()).arg(cells.width()).arg(cells.height()).arg(style);
}

// Keyed by action id, so comparing two results ignores the order of buttons; two buttons with the
// same id collapse into one entry.
Placed placed(QPtzControlView* panel)
{
    Placed result;
    const auto& objects = panel->placedObjects();
    for (auto it = objects.begin(); it != objects.end(); ++it)
        result.insert(it->actionId, describe(it->cells, it->buttonStyle));
    return result;
}

// The default layout is 3 columns by 8 rows, and null cells stay empty, giving 20 buttons, each
// 1x1 at (column, row) with style 0.
Placed defaultButtons()
{
    const char* rows[8][3] = {
        {"PtzMove.up_left", "PtzMove.up", "PtzMove.up_right"},
        {"PtzMove.left", nullptr, "PtzMove.right"},
        {"PtzMove.down_left", "PtzMove.down", "PtzMove.down_right"},
        {"PtzZoom.zoom_in", nullptr, "PtzZoom.zoom_out"},
        {"PtzPreset.recall.0", "PtzPreset.recall.1", "PtzPreset.recall.2"},
        {"PtzPreset.recall.3", "PtzPreset.recall.4", "PtzPreset.recall.5"},
        {"PtzPreset.recall.6", "PtzPreset.recall.7", "PtzPreset.recall.8"},
        {nullptr, "PtzPreset.recall.9", nullptr},
    };
    Placed result;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 3; ++column)
            if (rows[row][column])
                result.insert(rows[row][column], describe(QRect(column, row, 1, 1), 0));
    return result;
}

class PtzControlViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // `HOME` points at the temporary folder so that core's and the root's settings land there;
        // the old value comes back in `TearDown`.
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_home.path()));
        m_sim.start();
        // Under the root, core keeps its settings in the home's KOV folder.
        writeOvraServerList(m_home.path() + "/KOV", "default", m_sim.port());
        ASSERT_TRUE(m_core.prepareFolder());
        m_kov = std::make_unique<QKov>(QCoreApplication::instance());
        ASSERT_NE(m_kov->app(), nullptr);
        EXPECT_EQ(nullptr, m_kov->ptzControlView()) << "no panel before the connection";
        ASSERT_NO_FATAL_FAILURE(connectServer());
    }

    void TearDown() override
    {
        // The connection is dropped before the root is destroyed, and the simulator stops only
        // after both.
        if (m_kov)
            m_kov->connection()->disconnectImmediately();
        m_kov.reset();
        m_sim.stop();
        qputenv("HOME", m_oldHome);
    }

    void connectServer()
    {
        ASSERT_TRUE(m_kov->connection()->connect(QString(), "Here", QString(), 0, "op", "pw"));
        ASSERT_SOON(m_kov->connection()->isConnected(), 10000);
        ASSERT_NE(nullptr, m_kov->ptzControlView());
    }

    void disconnectServer()
    {
        ASSERT_TRUE(m_kov->connection()->disconnect());
        EXPECT_EQ(nullptr, m_kov->ptzControlView()) << "gone as soon as the connection ends";
        // The panel is already gone when `disconnect()` returns, before the state has reached
        // Disconnected.
        ASSERT_SOON(m_kov->connection()->state() == int(ConnectionState::Disconnected), 10000);
    }

    QPtzControlView* shownPanel()
    {
        QPtzControlView* panel = m_kov->ptzControlView();
        panel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel));
        return panel;
    }

    // Returns the widget that carries a placed id, or nullptr when no placed button has that id.
    QToolButton* button(QPtzControlView* panel, const QString& id)
    {
        const auto& objects = panel->placedObjects();
        for (auto it = objects.begin(); it != objects.end(); ++it)
            if (it->actionId == id)
                return qobject_cast<QToolButton*>(it.key());
        return nullptr;
    }

    // Writes the panel's group through a handle of its own; letting the
    // lock go has the panel load again.
    void store(const QVariantHash& values)
    {
        // A separate handle is used so the panel's own handle sees the change from outside; the
        // lock has to succeed before values are set.
        std::unique_ptr<GlobalSettingsInterface> group(m_kov->settings()->globalSettings(kGroup));
        group->validate();
        ASSERT_TRUE(group->lock());
        group->setValues(values);
        ASSERT_TRUE(group->unlock());
    }

    QVariant stored(const QString& key)
    {
        std::unique_ptr<GlobalSettingsInterface> group(m_kov->settings()->globalSettings(kGroup));
        return group->value(key);
    }

    QVariant storedHere(const QString& key)
    {
        std::unique_ptr<LocalSettingsInterface> group(m_kov->settings()->localSettings(kGroup));
        return group->value(key);
    }

    QTemporaryDir m_home;
    QByteArray m_oldHome;
    ovrasim::OvraSimServer m_sim{PtzSite::serverConfig()};
    LoadedCore m_core;
    std::unique_ptr<QKov> m_kov;
};

} // namespace

TEST_F(PtzControlViewTest, ConnectingMakesTheDefaultPanelWhoseButtonsDriveTheCurrentCamera)
{
    QPtzControlView* panel = m_kov->ptzControlView();
    EXPECT_EQ(panel->windowTitle(), "PTZ");
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(panel->isVisible()) << "the PTZ control action shows it";
    // 108 x 288 is 3 columns and 8 rows of 36 pixels.
    EXPECT_EQ(QSize(108, 288), panel->size());
    EXPECT_EQ(QPoint(0, 0), panel->pos());
    EXPECT_EQ(defaultButtons(), placed(panel));
    QToolButton* right = button(panel, "PtzMove.right");
    ASSERT_NE(nullptr, right);
    // The right arrow sits at column 2, row 1: x = 74, y = 38, 32 x 32, which is a 2-pixel margin
    // inside its 36-pixel cell.
    EXPECT_EQ(QRect(2 * 36 + 2, 36 + 2, 32, 32), right->geometry());
    EXPECT_EQ(Qt::ToolButtonIconOnly, right->toolButtonStyle());

    ASSERT_TRUE(PtzSite::waitAttached(m_kov->app(), 0));
    m_kov->current()->setVideoChannel(PtzSite::channelName(0));
    shownPanel();
    QToolButton* up = button(panel, "PtzMove.up");
    ASSERT_NE(nullptr, up);
    uint64_t before = m_sim.log().lastSeq();
    QTest::mousePress(up, Qt::LeftButton);
    expectPtzRecords({{0, 1, {0.0, 0.4}}}, ptzRecordsAfter(m_sim, before, 1));
    before = m_sim.log().lastSeq();
    QTest::mouseRelease(up, Qt::LeftButton);
    expectPtzRecords({{0, 1, {0.0, 0.0}}}, ptzRecordsAfter(m_sim, before, 1));

    before = m_sim.log().lastSeq();
    QTest::mouseClick(button(panel, "PtzPreset.recall.4"), Qt::LeftButton);
    expectPtzRecords({{0, 11, {4.0}}}, ptzRecordsAfter(m_sim, before, 1));
}

TEST_F(PtzControlViewTest, OnlyAnAdministratorResizesAndTheNextConnectionRestoresSizeAndPlace)
{
    QPtzControlView* panel = shownPanel();
    ASSERT_FALSE(m_kov->admin()->isLoggedIn());
    EXPECT_EQ(QSize(108, 288), panel->minimumSize());
    EXPECT_EQ(QSize(108, 288), panel->maximumSize());

    ASSERT_TRUE(m_kov->admin()->logIn(QString()));
    EXPECT_EQ(QSize(0, 0), panel->minimumSize());
    // 16777215 is Qt's largest widget size, so an administrator may resize freely.
    EXPECT_EQ(QSize(16777215, 16777215), panel->maximumSize());
    panel->resize(144, 288);
    ASSERT_SOON(panel->size() == QSize(144, 288), 10000);
    // Read straight after the resize, nothing is stored yet; the following wait allows up to 6 s
    // for the delayed save.
    EXPECT_FALSE(stored("width").isValid()) << "the size is saved a while after the change";
    ASSERT_SOON(stored("width").toInt() == 144, 6000);
    EXPECT_EQ(288, stored("height").toInt());
    // The stored ids are sorted because `QMap` keys come out sorted.
    EXPECT_EQ(QStringList(defaultButtons().keys()), [&] {
        QStringList ids = stored("types").toStringList();
        ids.sort();
        return ids;
    }()) << "the buttons go with the size";

    // Logging out freezes the size the panel has then.
    m_kov->admin()->logOut();
    EXPECT_EQ(QSize(144, 288), panel->minimumSize());
    EXPECT_EQ(QSize(144, 288), panel->maximumSize());

    panel->hide();
    panel->move(200, 150);
    ASSERT_NO_FATAL_FAILURE(disconnectServer());
    // The position went to the local group by the time the disconnect finished, even with the
    // panel hidden.
    EXPECT_EQ(200, storedHere("x").toInt());
    EXPECT_EQ(150, storedHere("y").toInt());

    ASSERT_NO_FATAL_FAILURE(connectServer());
    panel = m_kov->ptzControlView();
    // A fresh panel is made on reconnection and takes its size from the server group and its
    // position from the local group.
    EXPECT_EQ(QSize(144, 288), panel->size());
    EXPECT_EQ(QPoint(200, 150), panel->pos());
    EXPECT_EQ(defaultButtons(), placed(panel));
}

TEST_F(PtzControlViewTest, StoredListsPlaceWhatTheyHaveInCommon)
{
    const QRect one(0, 0, 1, 1);
    const QRect wide(1, 1, 2, 1);
    // The three lists pair up by index. A third id with only two rectangles is dropped; an empty
    // id places nothing but still uses up its rectangle and style, so `zoom_in` gets the wide
    // rectangle and style 3; all-empty lists fall back to the defaults.
    const struct
    {
        const char* name;
        QStringList types;
        QVariantList rects;
        QVariantList styles;
        Placed expected;
    } cases[] = {
        {"three ids, two rectangles, three styles",
         {"PtzMove.up", "PtzMove.down", "PtzPreset.recall.4"},
         {one, wide},
         {0, 2, 1},
         {{"PtzMove.up", describe(one, 0)}, {"PtzMove.down", describe(wide, 2)}}},
        {"an empty id in the middle",
         {"PtzMove.up", "", "PtzZoom.zoom_in"},
         {one, QRect(1, 0, 1, 1), wide},
         {0, 0, 3},
         {{"PtzMove.up", describe(one, 0)}, {"PtzZoom.zoom_in", describe(wide, 3)}}},
        {"three empty lists", {}, {}, {}, defaultButtons()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(
            store({{"types", c.types}, {"rects", c.rects}, {"styles", c.styles}}));
        QPtzControlView* panel = m_kov->ptzControlView();
        // This waits for the reload that the unlock starts; the `EXPECT_EQ` that follows prints
        // both maps if they still differ.
        EXPECT_SOON(placed(panel) == c.expected, 10000);
        EXPECT_EQ(c.expected, placed(panel));
    }
}

TEST_F(PtzControlViewTest, ThePtzControlActionShowsThePanelOnlyWhileItExists)
{
    // Made while connected and kept over a reconnection: the action asks the
    // root for the panel at each trigger.
    QObject owner;
    // The action is owned by the local `owner`, so it lives across the reconnection below and is
    // freed at the end of the test.
    QAction* action = m_kov->actionManager()->createAction(&owner, "PtzControlViewAction", {});
    ASSERT_NE(nullptr, action);
    EXPECT_EQ(action->text(), "PTZ Control");
    action->trigger();
    QPtzControlView* panel = m_kov->ptzControlView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_TRUE(panel->isVisible());

    ASSERT_NO_FATAL_FAILURE(disconnectServer());
    action->trigger(); // no panel: nothing to show, nothing to crash

    ASSERT_NO_FATAL_FAILURE(connectServer());
    // The panel made on reconnection starts hidden, even though the previous one was shown.
    EXPECT_FALSE(m_kov->ptzControlView()->isVisible());
    action->trigger();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_kov->ptzControlView()));
}
