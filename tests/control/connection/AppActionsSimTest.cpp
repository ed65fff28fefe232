// The application actions against the simulated recording server: the
// connection action connects the local profile and asks before it
// disconnects, also when a container invokes it by name; the layout, camera
// and audio actions follow what the connected server and the layout tree
// hold.
#include "ConnectionState.h"
#include "KovRegistrations.h"
#include "ModalDriver.h"
#include "OvraFixture.h"
#include "OvraSimRecords.h"
#include "QActionManager.h"
#include "QConnectionAddress.h"
#include "QCurrentItem.h"
#include "QWindowManager.h"
#include "QWindowState.h"
#include "TestOvraServerList.h"
#include "TestStateIcons.h"
#include "TestWait.h"

#include <QAction>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace {

// Upper bound, in milliseconds, for each ASSERT_SOON that waits on the simulated server; the blink
// checks use a shorter 10000.
const int WaitMs = 15000;
const char* const Camera = "video.live.0.ovra.001.1";
const char* const Audio = "audio.live.0.ovra.001.0";

// Wires real managers into m_kov so that the actions created by id can find the connection, icons,
// windows, current item and action manager.
class AppActionsSim : public OvraTest
{
protected:
    void SetUp() override
    {
        OvraTest::SetUp();
        // If the base fixture failed fatally there is no core to wire into, so the rest of the
        // setup is skipped.
        if (HasFatalFailure())
            return;
        // Several parts are stored under two fields that point at the same object, so a lookup
        // under either name reaches it.
        m_kov.parts.connectionManager = m_manager.get();
        m_kov.parts.iconManager = &m_icons;
        m_windows = std::make_unique<QWindowManager>(&m_kov, nullptr);
        m_kov.parts.windowManager = m_windows.get();
        m_kov.parts.windows = m_windows.get();
        m_current = std::make_unique<QCurrentItem>(&m_kov);
        m_kov.parts.currentItem = m_current.get();
        m_kov.parts.current = m_current.get();
        // The action manager is initialised and stored in m_kov before registerActions, and
        // registration is the last step, after every part above is set.
        m_actions.init();
        m_kov.parts.actionManager = &m_actions;
        m_kov.parts.actions = &m_actions;
        registerActions(&m_kov);
    }

    void TearDown() override
    {
        // The actions are destroyed first, while the managers they were made against still exist;
        // the base TearDown then runs before the window manager and current item are reset.
        m_made.clear();
        OvraTest::TearDown();
        m_current.reset();
        m_windows.reset();
    }

    // Two cameras with a picture and one audio channel, listed for the
    // local profile "connection1".
    void startSim()
    {
        // Simulated server setup; the password check is on, so connecting only works with this
        // login and password.
        ovrasim::OvraSimConfig config = ovrasim::OvraSimConfig::standard(2, 1);
        config.encodeVideo = false;
        config.checkCredentials = true;
        config.login = "op";
        config.password = "pw";
        config.signalMask = 3;
        m_sim = std::make_unique<ovrasim::OvraSimServer>(config);
        m_sim->start();
        // The port is read after start(), and the server list in the core's settings folder then
        // points "connection1" at it.
        writeOvraServerList(m_core.folder() + "/settings", "connection1", m_sim->port());
    }

    void connectLocal()
    {
        // A local profile given by id alone: every address field is empty or 0, so the id is what
        // links it to the written server list.
        ASSERT_TRUE(m_manager->connectAddress(QConnectionAddress("connection1", true, "", 0, "", "", "", "")));
        ASSERT_SOON(m_manager->isConnected(), WaitMs);
        // The layout manager is created only once connected; tests that need layouts or live
        // objects call this helper.
        m_layouts = std::make_unique<QGridLayoutManager>(&m_kov, nullptr);
        m_kov.parts.layouts = m_layouts.get();
        m_kov.parts.gridLayoutManager = m_layouts.get();
        m_layouts->initialize();
    }

    // Keeps ownership in m_made, so each action lives until TearDown; the action has no parent.
    QAction* make(const QString& id, const QVariantHash& params = {})
    {
        m_made.emplace_back(m_actions.createAction(nullptr, id, params));
        return m_made.back().get();
    }

    // Turns the action's icon back into the key TestStateIcons gave it, such as "connect#0", so
    // the tests can compare states as text.
    QString iconOf(QAction* action) const { return m_icons.keyOf(action->icon()); }

    TestStateIcons m_icons;
    std::unique_ptr<QWindowManager> m_windows;
    std::unique_ptr<QCurrentItem> m_current;
    QActionManager m_actions;
    std::vector<std::unique_ptr<QAction>> m_made;
};

} // namespace

TEST_F(AppActionsSim, TheConnectionActionConnectsTheLocalProfileAndAsksBeforeDisconnecting)
{
    startSim();
    QAction* action = make("ConnectionAction");
    EXPECT_EQ(action->text(), "Connect");
    // Disconnected, the action offers to connect, with text "Connect" and icon key "connect#0".
    EXPECT_EQ(iconOf(action), "connect#0");

    action->trigger();
    // Queued: nothing happens before the trigger's caller has returned.
    EXPECT_EQ(m_manager->state(), int(ConnectionState::Disconnected));
    ASSERT_SOON(m_manager->isConnected(), WaitMs);
    EXPECT_EQ(m_manager->connectionId(), "connection1");
    EXPECT_EQ(action->text(), "Disconnect");
    EXPECT_EQ(iconOf(action), "disconnect#0");

    QString asked;
    {
        // While this driver is in scope, the confirmation box is answered with Cancel and its text
        // is recorded; the inner block ends the driver before the Ok driver is made.
        ModalDriver<QMessageBox> cancel([&](QMessageBox* box) {
            asked = box->text();
            box->button(QMessageBox::Cancel)->click();
        });
        action->trigger();
        ASSERT_SOON(cancel.seen == 1, WaitMs);
        // A short pause lets any queued disconnect run, so the isConnected check below would see
        // it.
        QTest::qWait(50);
    }
    EXPECT_EQ(asked, "Are you sure you want do disconnect?");
    EXPECT_TRUE(m_manager->isConnected());

    // From here on, confirmations are answered with Ok, and seen counts how many boxes appeared.
    ModalDriver<QMessageBox> ok([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    action->trigger();
    ASSERT_SOON(m_manager->state() == int(ConnectionState::Disconnected), WaitMs);
    EXPECT_EQ(ok.seen, 1);
    EXPECT_EQ(action->text(), "Connect");
}

TEST_F(AppActionsSim, TheConnectionActionInvokedByNameConnectsAndAsksBeforeDisconnecting)
{
    // A container's call makes the action for the call alone: what it
    // queues outlives it.
    startSim();
    EXPECT_TRUE(m_actions.invokeAction("ConnectionAction"));
    ASSERT_SOON(m_manager->isConnected(), WaitMs);
    EXPECT_EQ(m_manager->connectionId(), "connection1");

    ModalDriver<QMessageBox> ok([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    EXPECT_TRUE(m_actions.invokeAction("ConnectionAction"));
    ASSERT_SOON(m_manager->state() == int(ConnectionState::Disconnected), WaitMs);
    EXPECT_EQ(ok.seen, 1);
}

TEST_F(AppActionsSim, LayoutActionsFollowTheLayoutTreeAndShowTheLayoutInTheWindow)
{
    startSim();
    connectLocal();
    // Adds a layout under the root and returns its id, which is also the id the layout action is
    // made with.
    const QString hall = m_layouts->addLayout("hall", "layout.grid2x2c4", "Hall", 0, "");
    ASSERT_FALSE(hall.isEmpty());
    m_windows->setCurrent("window1");

    QAction* current = make(hall);
    // The "window" parameter sends the layout to window2 instead of the current window1.
    QAction* named = make(hall, {{"window", "window2"}});
    // An id with no layout in the tree gives a disabled action, and triggering it leaves the
    // window's view unchanged.
    QAction* missing = make("layout.nowhere");
    EXPECT_TRUE(current->isEnabled());
    EXPECT_EQ(current->text(), "Hall");
    EXPECT_EQ(iconOf(current), hall + "#0");
    EXPECT_FALSE(missing->isEnabled());
    const QString before = m_windows->windowState("window1")->view();
    missing->trigger();
    EXPECT_EQ(m_windows->windowState("window1")->view(), before);

    current->trigger();
    EXPECT_EQ(m_windows->windowState("window1")->view(), hall);
    named->trigger();
    EXPECT_EQ(m_windows->windowState("window2")->view(), hall);

    // The action's text follows a rename in the tree, and deleting the layout disables the action.
    m_layouts->setElementText(hall, "Great hall");
    EXPECT_EQ(current->text(), "Great hall");
    m_layouts->deleteElement(hall);
    EXPECT_FALSE(current->isEnabled());
}

TEST_F(AppActionsSim, TheCameraActionShowsTheCameraAndBlinksOnMotion)
{
    startSim();
    connectLocal();
    // The camera must be attached before the action is made, or it would start out disabled.
    ASSERT_TRUE(waitAttached(Camera));
    m_windows->setCurrent("window1");

    QAction* action = make(Camera);
    ASSERT_SOON(action->isEnabled(), WaitMs);
    // The server names its cameras once they are attached: the text takes
    // the name when it comes, and a new one the server gives later.
    ASSERT_EQ_SOON(QString("Camera 2"), action->text(), WaitMs);
    m_sim->renameCamera(1, "Back door");
    ASSERT_EQ_SOON(QString("Back door"), action->text(), WaitMs);
    // With picture and no motion, the icon key ends in "#2".
    ASSERT_EQ_SOON(QString(Camera) + "#2", iconOf(action), WaitMs);

    // No window in the context: the current window shows the camera.
    action->trigger();
    EXPECT_EQ(m_windows->windowState("window1")->view(), Camera);

    // Motion: the icon blinks between the two states.
    m_sim->setCameraStates(2, 3);
    ASSERT_EQ_SOON(QString(Camera) + "#1", iconOf(action), WaitMs);
    // Each blink phase must come within 10 s, so the icon has to alternate, not merely change
    // once.
    ASSERT_EQ_SOON(QString(Camera) + "#2", iconOf(action), 10000);
    ASSERT_EQ_SOON(QString(Camera) + "#1", iconOf(action), 10000);

    // Motion over: the picture state; then no signal.
    m_sim->setCameraStates(0, 3);
    ASSERT_EQ_SOON(QString(Camera) + "#2", iconOf(action), WaitMs);
    m_sim->setCameraStates(0, 1);
    ASSERT_EQ_SOON(QString(Camera) + "#3", iconOf(action), WaitMs);
    // Waits long enough that a blink still running would have flipped the icon away from "#3".
    QTest::qWait(600);
    EXPECT_EQ(iconOf(action), QString(Camera) + "#3") << "the blinking stopped with the motion";
    EXPECT_TRUE(action->isEnabled());

    // Disconnected: no provider, disabled.
    m_manager->disconnect();
    ASSERT_SOON(!action->isEnabled(), WaitMs);
    // After the disconnect the icon keeps its last state, "#3"; only the enabled flag changes.
    EXPECT_EQ(iconOf(action), QString(Camera) + "#3");
}

TEST_F(AppActionsSim, TheAudioActionMakesItsChannelCurrentAndClearsIt)
{
    startSim();
    connectLocal();
    ASSERT_TRUE(waitAttached(Audio));
    QAction* action = make(Audio);
    // Named by the server once attached, and again whenever it renames it.
    ASSERT_EQ_SOON(QString("Audio 1"), action->text(), WaitMs);
    m_sim->sendRecord(0, ovrasim::RecordAudioName, ovrasim::OvraSimRecords::audioName(0, "Hall"));
    ASSERT_EQ_SOON(QString("Hall"), action->text(), WaitMs);
    EXPECT_EQ(iconOf(action), QString(Audio) + "#2");

    // Triggering toggles the channel: the first trigger makes it current (icon "#1"), the second
    // clears it (icon "#2").
    action->trigger();
    EXPECT_EQ(m_current->audioChannel(), Audio);
    EXPECT_EQ(iconOf(action), QString(Audio) + "#1");
    action->trigger();
    EXPECT_TRUE(m_current->audioChannel().isEmpty());
    EXPECT_EQ(iconOf(action), QString(Audio) + "#2");

    m_manager->disconnect();
    ASSERT_SOON(!action->isEnabled(), WaitMs);
    // Once disconnected the action is disabled and shows the "#3" state.
    EXPECT_EQ(iconOf(action), QString(Audio) + "#3");
}
