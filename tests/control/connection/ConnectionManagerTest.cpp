// The connection manager end to end: the real core, the simulated management
// server for remote profiles and the simulated recording server for the
// servers a profile's core settings list.
#include "ConnectionState.h"
#include "GlobalSettingsInterface.h"
#include "QConnectionBeginView.h"
#include "QConnectionEndView.h"
#include "QConnectionListItemWidget.h"
#include "QConnectionListWidget.h"
#include "QConnectionView.h"
#include "IfApp.h"
#include "IfConnectionManager.h"
#include "IfDeviceManager.h"
#include "OvraSimServer.h"
#include "QAdminManager.h"
#include "QConnectionAddressBook.h"
#include "QConnectionLoginErrorDialog.h"
#include "QConnectionManager.h"
#include "SyncFixture.h"
#include "TestOvraServerList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using synctest::SyncTest;
using synctest::kLogin;
using synctest::kPassword;
using synctest::kProfile;
using synctest::kTimeoutMs;

namespace {

// Drives a real QConnectionManager, built over the fixture's settings and kov parts, against the
// fixture's core, a simulated management server for remote profiles and a simulated recording
// server for the servers a profile's core settings list. ManagerEvents turns each manager signal
// into a text line, so a test can compare whole signal sequences; the state lines carry the
// integer value, and they run 1, 2, 3, 0 from connect through Connected and disconnect back to
// Disconnected. LoginErrorAnswerer answers login error dialogs from a timer, so it only acts while
// the test spins the event loop through qWaitFor or waitState. The fixture's SetUp builds the
// manager and calls init before the tests run; kThreeFiles is the file set the management server
// offers.
const std::map<std::string, std::string> kThreeFiles = {
    {"gui/layoutManager", "[layoutManager]\nxml=<layouts/>\n"},
    {"gui/windows", "[windows]\ncount=2\n"},
    {"core/OvraConnectionManager", "[servers]\nsize=0\n"},
};

// The manager's signals as lines, in the order they came.
class ManagerEvents
{
public:
    explicit ManagerEvents(QConnectionManager* manager)
    {
        QObject::connect(manager, &QConnectionManager::loadSettings, [this] { all << "loadSettings"; });
        QObject::connect(manager, &QConnectionManager::saveSettings, [this] { all << "saveSettings"; });
        // connectionStateChanged is overloaded for bool and ConnectionState, so QOverload picks
        // each one; a single transition can therefore give two lines, such as "connected true"
        // followed by "state 2".
        QObject::connect(manager, QOverload<bool>::of(&QConnectionManager::connectionStateChanged),
                         [this](bool up) { all << (up ? "connected true" : "connected false"); });
        QObject::connect(manager, QOverload<ConnectionState>::of(&QConnectionManager::connectionStateChanged),
                         [this](ConnectionState s) { all << QStringLiteral("state %1").arg(int(s)); });
        QObject::connect(manager, &QConnectionManager::updatingFiles,
                         [this](int n) { all << QStringLiteral("updatingFiles %1").arg(n); });
        QObject::connect(manager, &QConnectionManager::savingFiles,
                         [this](int n) { all << QStringLiteral("savingFiles %1").arg(n); });
        QObject::connect(manager, &QConnectionManager::performingAction,
                         [this](const QString& m) { all << "performingAction " + m; });
    }
    // Drops what came so far.
    QStringList take() { return std::exchange(all, {}); }

    // Read directly by the tests that expect no signal at all, without emptying it.
    QStringList all;
};

// Answers the login error dialogs that appear while it lives, pressing the
// named button of each in turn (cancelButton beyond the list); `before`
// runs just before dialog i is answered.
class LoginErrorAnswerer : public QObject
{
public:
    // The timer runs every 20 ms from the moment of construction, and answering happens inside
    // poll on the event loop, never inside the call that opened the dialog.
    explicit LoginErrorAnswerer(QStringList buttons)
        : m_buttons(std::move(buttons))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(20);
    }

    // Counts every dialog answered, including those answered with cancelButton past the end of the
    // list.
    int seen = 0;
    // Optional; it gets the zero-based dialog index and runs before the press, so a test can
    // change the server before the manager reacts to the answer.
    std::function<void(int)> before;

private:
    void poll()
    {
        auto* dialog = qobject_cast<QConnectionLoginErrorDialog*>(QApplication::activeModalWidget());
        // m_answered keeps one dialog from being answered on two ticks; the QPointer goes null
        // when that dialog is deleted, so a new dialog opened later is still answered.
        if (!dialog || dialog == m_answered || !dialog->isVisible())
            return;
        m_answered = dialog;
        const int index = seen++;
        if (before)
            before(index);
        // With the list {"skipButton"}, dialog 0 gets skipButton and dialog 1 gets cancelButton.
        const QString name = index < m_buttons.size() ? m_buttons.at(index) : QStringLiteral("cancelButton");
        auto* button = dialog->findChild<QPushButton*>(name);
        // ASSERT_NE in a void member only leaves poll; the failure is still recorded against the
        // running test.
        ASSERT_NE(nullptr, button) << qPrintable(name);
        // Only a press is sent, because the dialog acts on the press alone.
        QTest::mousePress(button, Qt::LeftButton);
    }

    QStringList m_buttons;
    QTimer m_timer;
    QPointer<QWidget> m_answered;
};

class ConnectionManagerTest : public SyncTest
{
protected:
    // Returns before building the manager if the base setup failed fatally; TearDown then resets
    // pointers that are still null.
    void SetUp() override
    {
        SyncTest::SetUp();
        if (HasFatalFailure())
            return;
        // The admin manager goes into the kov parts before init, so the kov handed to the manager
        // already names it.
        m_kov.parts.adminManager = &m_admin;
        m_manager = std::make_unique<QConnectionManager>(nullptr, &m_settings);
        m_manager->init(&m_kov);
        m_events = std::make_unique<ManagerEvents>(m_manager.get());
    }

    void TearDown() override
    {
        m_events.reset();
        m_manager.reset();
        SyncTest::TearDown();
    }

    // Builds a remote, non-local address on the loopback at the simulated management server's port
    // with the fixture's login and password; "Site" is the description the connecting screen
    // shows. It returns only whether the request was taken, not that the connection ended up
    // Connected.
    bool connectRemote(const QString& id = QString::fromLatin1(kProfile))
    {
        return m_manager->connectAddress(QConnectionAddress(id, false, QStringLiteral("127.0.0.1"), m_server->port(),
                                                            QString::fromLatin1(kLogin),
                                                            QString::fromLatin1(kPassword), "Site", QString()));
    }

    bool waitState(ConnectionState state)
    {
        // state() returns an int, hence the cast; this gives up after kTimeoutMs and returns
        // false.
        return QTest::qWaitFor([&] { return m_manager->state() == int(state); }, kTimeoutMs);
    }

    // Counts the commands of that name the simulated management server has received so far.
    int receivedCount(const std::string& command) const { return int(received(command).size()); }

    // Declared before m_manager, so it is destroyed after the manager.
    QAdminManager m_admin;
    std::unique_ptr<QConnectionManager> m_manager;
    std::unique_ptr<ManagerEvents> m_events;
};

} // namespace

TEST_F(ConnectionManagerTest, LocalProfileConnectsCoreAndTheRecordingServerThenDisconnects)
{
    ovrasim::OvraSimServer sim;
    sim.start();
    // Points the core settings of profile "default" at the simulated recording server's port, so
    // core has a server to reach once the profile is connected.
    writeOvraServerList(m_core.folder() + "/settings", "default", sim.port());

    QElapsedTimer clock;
    clock.start();
    // An empty id connects the local profile, which the next checks read as "default".
    ASSERT_TRUE(m_manager->connect(QString(), "Here", QString(), 0, "op", "pw"));
    EXPECT_EQ(int(ConnectionState::Connecting), m_manager->state());
    // The profile being connected is readable at once.
    EXPECT_EQ("default", m_manager->connectionId());
    EXPECT_EQ("op", m_manager->connectionLogin());
    EXPECT_EQ("pw", m_manager->connectionPassword());
    EXPECT_TRUE(m_manager->currentAddress().local);
    // A second connection while one is under way changes nothing.
    EXPECT_FALSE(m_manager->connect("other", "", "", 0, "x", "y"));
    EXPECT_EQ("default", m_manager->connectionId());

    ASSERT_TRUE(waitState(ConnectionState::Connected));
    EXPECT_GE(clock.elapsed(), 450);
    // A local profile downloads nothing, so no updatingFiles line appears between "state 1" and
    // loadSettings.
    EXPECT_EQ(m_events->take(), QStringList({"state 1", "loadSettings", "connected true", "state 2"}));
    EXPECT_TRUE(m_manager->isConnected());
    EXPECT_EQ("default", m_core.app()->connectionManager()->connectionId());
    EXPECT_EQ("default", m_settings.serverId());
    EXPECT_FALSE(m_manager->connect("other", "", "", 0, "x", "y"));
    // Core connects the servers its settings of the profile list.
    EXPECT_TRUE(QTest::qWaitFor([&sim] { return sim.connectionCount(0) > 0; }, kTimeoutMs));

    ASSERT_TRUE(m_manager->disconnect());
    // disconnect emits these three at once; the step to state 0 happens later on the event loop,
    // which is why the second disconnect, while this one is still under way, returns false.
    EXPECT_EQ(m_events->take(), QStringList({"connected false", "state 3", "saveSettings"}));
    EXPECT_FALSE(m_core.app()->connectionManager()->isConnected());
    EXPECT_FALSE(m_manager->disconnect());
    ASSERT_TRUE(waitState(ConnectionState::Disconnected));
    EXPECT_EQ(m_events->take(), QStringList({"state 0"}));
    // Once Disconnected, the id, port and address are all cleared.
    EXPECT_EQ(QString(), m_manager->connectionId());
    EXPECT_EQ(0, m_manager->connectionPort());
    EXPECT_EQ(QString(), m_manager->connectionAddress());
    sim.stop();
}

TEST_F(ConnectionManagerTest, AClickOnAStartScreenTileConnectsTheProfile)
{
    // The start screen finds the manager through the kov parts.
    m_kov.parts.connection = m_manager.get();
    ASSERT_TRUE(m_manager->addressBook()->add(QConnectionAddress("desk", true, "", 0, "op", "pw", "Desk", "")));
    QConnectionView view(&m_kov, QString(), nullptr, nullptr, QVariantHash(), nullptr);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* list = view.findChild<QConnectionListWidget*>("connectAddressBookWidget");
    auto* tile = qobject_cast<QConnectionListItemWidget*>(list->itemWidget(list->item(0)));
    ASSERT_NE(nullptr, tile);
    // The click lands inside the tile at (40, 40); the tile reads its profile from the first entry
    // of the address book.
    QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    // Never from within the click: the host may delete the screen at once.
    EXPECT_EQ(int(ConnectionState::Disconnected), m_manager->state());
    ASSERT_TRUE(waitState(ConnectionState::Connecting));
    ASSERT_TRUE(waitState(ConnectionState::Connected));
    EXPECT_EQ("desk", m_core.app()->connectionManager()->connectionId());
    // A profile picked from the book is not marked as new.
    EXPECT_FALSE(m_manager->isNewProfile());
    m_manager->disconnectImmediately();
}

// What a container's call keeps in the book: the local profile that connect
// makes of the id, once, and never in place of the operator's own.
TEST_F(ConnectionManagerTest, KeepsACallsLocalProfileInTheBookOnceAndTheOperatorsOwnAsItIs)
{
    QConnectionAddressBook* book = m_manager->addressBook();
    // The operator's own remote profile, whose fields must survive the calls below unchanged.
    ASSERT_TRUE(book->add(QConnectionAddress("desk", false, "10.0.0.9", 5000, "op", "pw", "Desk", "/pics/d.png")));
    struct Case
    {
        const char* id;
        const char* title;
        // The value keepLocalProfile returns.
        bool kept;
        // The profile the book holds then under that id, its description.
        const char* bookId;
        const char* description;
    };
    const Case cases[] = {
        {"", "Simulated recording server", true, "default", "Simulated recording server"},
        // A second call, or a second run, leaves the first one as it is.
        {"default", "Another title", true, "default", "Simulated recording server"},
        {"desk", "Run", true, "desk", "Desk"},
        {"../up", "Up", false, "../up", nullptr},
        {" ", "Blank", false, " ", nullptr},
    };
    // The cases run in order and share the book, so the second one sees the entry that the first
    // one made.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.kept, m_manager->keepLocalProfile(c.id, c.title));
        const int index = book->indexOf(c.bookId);
        if (!c.description) {
            EXPECT_EQ(-1, index);
            continue;
        }
        ASSERT_GE(index, 0);
        EXPECT_EQ(c.description, book->address(index).description());
    }
    // Only "desk" and "default" remain: the two refused ids add nothing, and the repeat call adds
    // no second "default".
    EXPECT_EQ(2, book->count());
    const QConnectionAddress run = book->address(book->indexOf("default"));
    EXPECT_TRUE(run.local);
    EXPECT_EQ(0, run.port);
    // The entry made for a call is local, with port 0 and no address, login or password.
    EXPECT_TRUE(run.address().isEmpty() && run.login().isEmpty() && run.password().isEmpty());
    const QConnectionAddress desk = book->address(book->indexOf("desk"));
    EXPECT_FALSE(desk.local);
    EXPECT_EQ("10.0.0.9", desk.address());
    EXPECT_EQ("pw", desk.password());
    EXPECT_EQ("/pics/d.png", desk.imagePath());
    // Keeping a profile in the book never starts a connection.
    EXPECT_EQ(int(ConnectionState::Disconnected), m_manager->state());
}

TEST_F(ConnectionManagerTest, RemoteAdminDownloadsThenUploadsOnlyTheEditedFile)
{
    // The server offers the three files of kThreeFiles; the download messages below come in the
    // order OvraConnectionManager, layoutManager, windows.
    startServer(true, kThreeFiles, 1700000000000);
    m_kov.parts.connection = m_manager.get();
    ASSERT_TRUE(connectRemote());
    EXPECT_EQ(int(ConnectionState::Connecting), m_manager->state());
    // Built while the manager is still Connecting, the screen already shows the address
    // description as the name.
    QConnectionBeginView begin(&m_kov, QString(), nullptr, nullptr, QVariantHash(), nullptr);
    EXPECT_EQ("Site", begin.findChild<QLabel*>("connectionName")->text());
    EXPECT_EQ(m_server->port(), m_manager->connectionPort());
    EXPECT_EQ("127.0.0.1", m_manager->connectionAddress());
    ASSERT_TRUE(waitState(ConnectionState::Connected));
    // One updatingFiles announces the count 3, one performingAction follows per file, and
    // loadSettings comes only after all of them, so the views load the files that were just
    // downloaded.
    EXPECT_EQ(m_events->take(),
              QStringList({"state 1", "updatingFiles 3", "performingAction Updating file OvraConnectionManager",
                           "performingAction Updating file layoutManager", "performingAction Updating file windows",
                           "loadSettings", "connected true", "state 2"}));
    EXPECT_EQ(kProfile, m_core.app()->connectionManager()->connectionId());
    EXPECT_EQ(QByteArray("[windows]\ncount=2\n"), readFile(guiFolder() + "/windows.ini"));
    EXPECT_TRUE(QFile::exists(guiFolder() + "/layoutManager.ini"));
    EXPECT_TRUE(QFile::exists(coreFolder() + "/OvraConnectionManager.ini"));
    ASSERT_EQ(1, receivedCount("LoginCmd"));
    auto* beginBar = begin.findChild<QProgressBar*>("progressBar");
    // The bar takes its maximum from updatingFiles 3 and advances once per message, ending at 3
    // with the last message still shown.
    EXPECT_EQ(3, beginBar->maximum());
    EXPECT_EQ(3, beginBar->value());
    EXPECT_EQ("Updating file windows", begin.findChild<QLabel*>("connectionMessage")->text());

    // Only windows.ini is changed locally; the test expects this file alone to be saved back.
    writeFile(guiFolder() + "/windows.ini", "[windows]\ncount=5\n", 1800000000000);
    ASSERT_TRUE(m_manager->disconnect());
    // The end screen is built after the disconnect has started and still takes its maximum from
    // savingFiles 1.
    QConnectionEndView end(&m_kov, QString(), nullptr, nullptr, QVariantHash(), nullptr);
    ASSERT_TRUE(waitState(ConnectionState::Disconnected));
    EXPECT_EQ(1, end.findChild<QProgressBar*>("progressBar")->maximum());
    const QStringList events = m_events->take();
    EXPECT_EQ(events.first(), "connected false");
    EXPECT_TRUE(events.contains("savingFiles 1")) << qPrintable(events.join('|'));
    EXPECT_EQ(events.last(), "state 0");
    // A remote disconnect logs in and lists files again, giving a second LoginCmd and a second
    // GetFileList, then sends the single edited file.
    EXPECT_EQ(2, receivedCount("LoginCmd"));
    EXPECT_EQ(2, receivedCount("GetFileList"));
    const auto saves = received("SaveFile");
    ASSERT_EQ(1u, saves.size());
    EXPECT_EQ(QByteArray("[windows]\ncount=5\n"), readFile(serverFile("gui/windows")));
    EXPECT_FALSE(m_core.app()->connectionManager()->isConnected());
}

TEST_F(ConnectionManagerTest, RefusedLoginWhileConnecting)
{
    // retry leads to a remote connection, skip to a connected but local address, and cancel back
    // to Disconnected.
    const struct
    {
        const char* button;
        ConnectionState end;
        bool local;
    } cases[] = {
        {"retryButton", ConnectionState::Connected, false},
        {"skipButton", ConnectionState::Connected, true},
        {"cancelButton", ConnectionState::Disconnected, true},
    };
    startServer(true, kThreeFiles);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The before hook lifts the refusal before every press, so each case sets it again here.
        m_server->setRefuseLogin(true);
        // Drops what the previous case left behind.
        m_events->take();
        // Scoped to one iteration, so its timer stops before the next case begins.
        LoginErrorAnswerer answerer({c.button});
        // The server takes the retry.
        answerer.before = [this](int) { m_server->setRefuseLogin(false); };
        ASSERT_TRUE(connectRemote());
        // Waits until the dialog has been answered and the manager has left state 1 (Connecting),
        // before waiting for the end state of the case.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.seen == 1 && m_manager->state() != 1; }, kTimeoutMs));
        ASSERT_TRUE(waitState(c.end));
        EXPECT_EQ(1, answerer.seen);
        if (c.end == ConnectionState::Connected) {
            EXPECT_EQ(c.local, m_manager->currentAddress().local);
            EXPECT_EQ(kProfile, m_core.app()->connectionManager()->connectionId());
            const int lists = receivedCount("GetFileList");
            ASSERT_TRUE(m_manager->disconnect());
            ASSERT_TRUE(waitState(ConnectionState::Disconnected));
            // A skipped login leaves a local connection: nothing is uploaded.
            EXPECT_EQ(c.local ? lists : lists + 1, receivedCount("GetFileList"));
        } else {
            // A cancel emits no loadSettings and no "connected" line at all.
            EXPECT_EQ(m_events->take(), QStringList({"state 1", "state 0"}));
            EXPECT_FALSE(m_core.app()->connectionManager()->isConnected());
        }
    }
}

TEST_F(ConnectionManagerTest, RefusedLoginWhileDisconnecting)
{
    startServer(true, kThreeFiles);
    ASSERT_TRUE(connectRemote());
    ASSERT_TRUE(waitState(ConnectionState::Connected));
    // From here on the disconnect's own login fails, so its dialog appears.
    m_server->setRefuseLogin(true);
    {
        // Cancel: the connection simply goes on, nothing reloaded.
        LoginErrorAnswerer answerer({"cancelButton"});
        m_events->take();
        ASSERT_TRUE(m_manager->disconnect());
        ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.seen == 1 && m_manager->isConnected(); }, kTimeoutMs));
        // After a cancel, the manager goes back to Connected without another loadSettings.
        EXPECT_EQ(m_events->take(), QStringList({"connected false", "state 3", "connected true", "state 2"}));
        EXPECT_TRUE(m_core.app()->connectionManager()->isConnected());
    }
    {
        // Skip: disconnected without an upload.
        LoginErrorAnswerer answerer({"skipButton"});
        ASSERT_TRUE(m_manager->disconnect());
        ASSERT_TRUE(waitState(ConnectionState::Disconnected));
        // A skip still emits saveSettings, so the views save locally; GetFileList stays at the one
        // from the connect, and nothing is sent to the server.
        EXPECT_EQ(m_events->take(), QStringList({"connected false", "state 3", "saveSettings", "state 0"}));
        EXPECT_EQ(1, receivedCount("GetFileList"));
        EXPECT_EQ(0, receivedCount("SaveFile"));
        EXPECT_FALSE(m_core.app()->connectionManager()->isConnected());
    }
}

TEST_F(ConnectionManagerTest, NonAdminLoginLocksAdministratorModeForItsSessionAndUploadsNothing)
{
    startServer(false, kThreeFiles);
    // The local administrator mode is enabled and logged in before the non-administrator connects.
    m_admin.setEnabled(true);
    m_admin.setPassword("local-Admin-1");
    ASSERT_TRUE(m_admin.logIn("local-Admin-1"));
    ASSERT_TRUE(connectRemote());
    ASSERT_TRUE(waitState(ConnectionState::Connected));
    // The non-administrator session logs the local administrator out.
    EXPECT_FALSE(m_admin.isLoggedIn());
    // Administrator mode is unavailable while the session lasts.
    EXPECT_FALSE(m_admin.logIn("local-Admin-1"));
    ASSERT_TRUE(m_manager->disconnect());
    ASSERT_TRUE(waitState(ConnectionState::Disconnected));
    // A non-administrator's disconnect neither logs in again nor uploads.
    EXPECT_EQ(1, receivedCount("LoginCmd"));
    EXPECT_EQ(0, receivedCount("SaveFile"));
    // Once it ended, the local administrator password opens it again (the
    // start screen's profile editor and Exit ask for it).
    EXPECT_FALSE(m_admin.logIn("wrong"));
    EXPECT_TRUE(m_admin.logIn("local-Admin-1"));
    m_admin.logOut();

    // Also when the session ends at once.
    ASSERT_TRUE(connectRemote());
    ASSERT_TRUE(waitState(ConnectionState::Connected));
    EXPECT_FALSE(m_admin.logIn("local-Admin-1"));
    m_manager->disconnectImmediately();
    // disconnectImmediately unlocks the mode at once, because this is checked without waiting for
    // the event loop.
    EXPECT_TRUE(m_admin.logIn("local-Admin-1"));
    m_admin.logOut();

    // An administrator's login leaves it available.
    m_server->setAdmin(true);
    ASSERT_TRUE(connectRemote());
    ASSERT_TRUE(waitState(ConnectionState::Connected));
    EXPECT_TRUE(m_admin.logIn("local-Admin-1"));
    m_manager->disconnectImmediately();
}

// An immediate disconnection (every exit of the control) uploads nothing but
// still has the views save locally, and lets the profile's settings go: the
// next profile reads and writes its own files.
TEST_F(ConnectionManagerTest, ImmediateDisconnectionSavesAndReleasesTheSettings)
{
    ASSERT_TRUE(m_manager->connect("siteA", "", "", 0, "op", "pw"));
    ASSERT_TRUE(waitState(ConnectionState::Connected));
    m_events->take();
    // A change still waiting for its deferred save.
    std::unique_ptr<GlobalSettingsInterface> a(m_settings.globalSettings("probe"));
    a->validate();
    ASSERT_TRUE(a->modify());
    a->setValue("k", "A");
    m_manager->disconnectImmediately();
    // The whole sequence, including saveSettings and state 0, is emitted inside the call.
    EXPECT_EQ(m_events->take(), QStringList({"connected false", "state 3", "saveSettings", "state 0"}));
    // The settings object handed out for the ended profile is marked deleted, yet it is still
    // owned here until the reset below.
    EXPECT_TRUE(a->isDeleted());
    EXPECT_EQ(QString(), m_settings.serverId());
    // The pending change ended up in siteA's own folder.
    EXPECT_TRUE(readFile(guiFolder("siteA") + "/probe.ini").contains("k=A"));
    a.reset();

    ASSERT_TRUE(m_manager->connect("siteB", "", "", 0, "op", "pw"));
    ASSERT_TRUE(waitState(ConnectionState::Connected));
    EXPECT_EQ("siteB", m_settings.serverId());
    std::unique_ptr<GlobalSettingsInterface> b(m_settings.globalSettings("probe"));
    b->validate();
    // The new profile starts without siteA's value.
    EXPECT_EQ(QVariant(), b->value("k"));
    ASSERT_TRUE(b->lock());
    b->setValue("k", "B");
    b->unlock();
    b.reset();
    EXPECT_TRUE(readFile(guiFolder("siteB") + "/probe.ini").contains("k=B"));
    // Each profile keeps only its own value.
    EXPECT_TRUE(readFile(guiFolder("siteA") + "/probe.ini").contains("k=A"));
    EXPECT_FALSE(readFile(guiFolder("siteA") + "/probe.ini").contains("k=B"));
    m_manager->disconnectImmediately();
}

// When the settings manager refuses the profile, the connection ends rather
// than have the views use another profile's files.
TEST_F(ConnectionManagerTest, AConnectionWhoseSettingsAreRefusedEndsWithALogLine)
{
    // With the settings manager already on "elsewhere", the connect to siteA is refused by the
    // settings side.
    ASSERT_TRUE(m_settings.connectServer("elsewhere"));
    ASSERT_TRUE(m_manager->connect("siteA", "", "", 0, "op", "pw"));
    ASSERT_TRUE(waitState(ConnectionState::Disconnected));
    // Only the state lines appear, with no loadSettings and no "connected" line.
    EXPECT_EQ(m_events->take(), QStringList({"state 1", "state 0"}));
    EXPECT_FALSE(m_core.app()->connectionManager()->isConnected());
    EXPECT_EQ("elsewhere", m_settings.serverId());
    EXPECT_EQ(1, m_kov.testLog.count("The settings of connection siteA could not be opened"));
    // Returns the settings manager to no server for the fixture's teardown.
    m_settings.disconnectServer();
}

TEST_F(ConnectionManagerTest, ImmediateDisconnectionDuringTheDownload)
{
    mgmtsim::MgmtServer& server = startServer(true, kThreeFiles);
    // Held replies keep the connection inside its download once GetFileList has been sent.
    server.holdAnswers();
    // Sets the new-profile flag, which the immediate disconnect must clear.
    m_manager->markNewProfile();
    ASSERT_TRUE(connectRemote());
    ASSERT_TRUE(QTest::qWaitFor([this] { return receivedCount("GetFileList") == 1; }, kTimeoutMs));
    EXPECT_TRUE(m_manager->isNewProfile());
    m_events->take();
    // The manager reaches Disconnected inside this call, with no "connected" line, since the
    // connection was never up.
    m_manager->disconnectImmediately();
    EXPECT_EQ(int(ConnectionState::Disconnected), m_manager->state());
    EXPECT_EQ(m_events->take(), QStringList({"state 3", "state 0"}));
    EXPECT_FALSE(m_manager->isNewProfile());
    EXPECT_FALSE(m_core.app()->connectionManager()->isConnected());
    EXPECT_EQ(QString(), m_manager->connectionId());
    // The held answers reach no one: the state stays where it is.
    server.releaseAnswers();
    // For 700 ms after the held replies go out, no state signal may arrive.
    QSignalSpy spy(m_manager.get(), QOverload<bool>::of(&QConnectionManager::connectionStateChanged));
    EXPECT_FALSE(spy.wait(700));
    EXPECT_EQ(int(ConnectionState::Disconnected), m_manager->state());
    EXPECT_TRUE(m_events->all.isEmpty()) << qPrintable(m_events->all.join('|'));
}

TEST_F(ConnectionManagerTest, CoreSettingUpALongServerListLeavesTheGuiThreadFree)
{
    // Core keeps the first 1000 servers of a list and sets up each one
    // before its connect returns, which takes seconds. Nothing listens on
    // port 1, so no server answers.
    constexpr int servers = 1000;
    {
        // The server list is written in its own scope, so the QSettings object writes the file
        // when it is destroyed, before the connect reads it.
        QSettings list(m_core.folder() + "/settings/core/global/default/OvraConnectionManager.ini",
                       QSettings::IniFormat);
        list.setValue("OvraConnectionManager/servers", servers);
        for (int i = 0; i < servers; ++i) {
            list.beginGroup(QString("OvraConnectionManager.server%1").arg(i));
            list.setValue("address", "127.0.0.1");
            list.setValue("port", 1);
            list.endGroup();
        }
    }
    IfDeviceManager* devices = m_core.app()->deviceManager();
    ASSERT_NE(nullptr, devices);
    int devicesAtFirstTurn = -1;
    // A zero-delay timer records the device count at the first turn of the event loop after the
    // connect call.
    QTimer::singleShot(0, [&] { devicesAtFirstTurn = devices->deviceNames().size(); });
    ASSERT_TRUE(m_manager->connect(QString(), "Here", QString(), 0, "op", "pw"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return devicesAtFirstTurn >= 0; }, kTimeoutMs));
    // Fewer than 1000 devices at that turn means the loop ran while core was still setting up
    // servers.
    EXPECT_LT(devicesAtFirstTurn, servers) << "the event loop turned while core set up its servers";
    EXPECT_EQ(int(ConnectionState::Connecting), m_manager->state());
    // The views have not loaded settings while core is still busy.
    EXPECT_TRUE(m_events->take().filter("loadSettings").isEmpty());

    // The views come once core has every server.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_manager->state() == int(ConnectionState::Connected); }, 240000));
    EXPECT_GE(devices->deviceNames().size(), servers);
    m_manager->disconnectImmediately();
    EXPECT_EQ(int(ConnectionState::Disconnected), m_manager->state());
}

TEST_F(ConnectionManagerTest, PauseOfAnEndedConnectionDoesNotCompleteTheNextOne)
{
    ASSERT_TRUE(m_manager->connect("first", "", "", 0, "op", "pw"));
    // The connection ends before it completes, and the three state lines are all emitted by the
    // time the call returns.
    m_manager->disconnectImmediately();
    EXPECT_EQ(m_events->take(), QStringList({"state 1", "state 3", "state 0"}));
    QSignalSpy spy(m_manager.get(), &QConnectionManager::loadSettings);
    // Nothing left over from the first connection may emit loadSettings within 700 ms afterwards.
    EXPECT_FALSE(spy.wait(700));
    EXPECT_EQ(int(ConnectionState::Disconnected), m_manager->state());
}

TEST_F(ConnectionManagerTest, RefusesWhatCannotBeConnected)
{
    // Ids that cannot name a profile folder.
    for (const char* id : {"../evil", "a/b", " "}) {
        SCOPED_TRACE(id);
        // Each refusal happens before any state change, so no signal is emitted at all.
        EXPECT_FALSE(m_manager->connect(id, "", "", 0, "op", "pw"));
        EXPECT_EQ(int(ConnectionState::Disconnected), m_manager->state());
    }
    EXPECT_TRUE(m_events->all.isEmpty());
    // Without core's connection manager nothing connects.
    QConnectionManager bare;
    EXPECT_FALSE(bare.connect("default", "", "", 0, "op", "pw"));
    // Has settings but no init, so both connecting and disconnecting are refused.
    QConnectionManager uninitialised(nullptr, &m_settings);
    EXPECT_FALSE(uninitialised.connectAddress(QConnectionAddress("default", true, "", 0, "", "", "", "")));
    EXPECT_EQ(int(ConnectionState::Disconnected), uninitialised.state());
    EXPECT_FALSE(uninitialised.disconnect());
}

TEST(QConnectionManagerMeta, ContainersGetNoPassword)
{
    const QMetaObject& meta = QConnectionManager::staticMetaObject;
    // connectionPassword is not reachable through the meta-object, while every method in the list
    // below is.
    EXPECT_LT(meta.indexOfMethod("connectionPassword()"), 0);
    for (const char* method : {"connectionId()", "connectionPort()", "connectionLogin()", "connectionAddress()",
                               "connect(QString,QString,QString,int,QString,QString)", "disconnect()",
                               "disconnectImmediately()", "isConnected()", "keepLocalProfile(QString,QString)"})
        EXPECT_GE(meta.indexOfMethod(method), 0) << method;
    QConnectionManager manager;
    // qt_metacast with the interface id gives back the same ConnectionManagerInterface pointer as
    // a direct cast.
    EXPECT_EQ(static_cast<ConnectionManagerInterface*>(&manager),
              static_cast<ConnectionManagerInterface*>(
                  manager.qt_metacast("com.ordex.Kov.ConnectionManagerInterface/1.0")));
    EXPECT_NE(nullptr, manager.addressBook());
    // The address book is a QObject child of the manager, so it is destroyed along with it.
    EXPECT_EQ(&manager, manager.addressBook()->parent());
}
