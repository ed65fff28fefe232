// The root on the real core from a temporary application folder: its
// identity, settings path and trace switch from the options, the icon search
// path, its accessor table and published meta-object, and the closing flag.
#include "QKov.h"

#include "IfApp.h"
#include "IfAppLog.h"
#include "IfConnectionManager.h"
#include "KovRootFixture.h"
#include "LoadedCore.h"
#include "QConnectionManager.h"
#include "QGridLayoutManager.h"
#include "QAdminManager.h"
#include "QToolboxAddServerDialog.h"
#include "QToolboxView.h"
#include "LocalSettingsFile.h"
#include "TestWait.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QIcon>
#include <QMetaMethod>
#include <QPixmap>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each case writes its options, builds a fresh root, and checks the settings path, the trace
// switch and the one log line that reports the path.
TEST_F(KovRootTest, TakesItsSettingsPathAndTraceFromTheOptions)
{
    // HOME points at the temporary directory from SetUp, so the fallback path is <home>/KOV/gui
    // and its file is <home>/KOV/gui/kov.ini.
    const QString defaultPath = m_home.path() + "/KOV/gui";
    const QString given = m_home.path() + "/elsewhere";
    // The second case shows that guitrace only has to be present: an empty value still switches
    // tracing on.
    const struct
    {
        QVariantHash options;
        QString path;
        bool trace;
    } cases[] = {
        {{}, defaultPath, false},
        {{{"settings_path", given}, {"guitrace", ""}}, given, true},
        // An option without a value would put the file at the root.
        {{{"settings_path", ""}}, defaultPath, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        writeOptions(c.options);
        // A new root per case reads the option file just written, and unique_ptr destroys it
        // before the next case builds another.
        auto kov = std::make_unique<QKov>(QCoreApplication::instance());
        ASSERT_NE(nullptr, kov->app());
        EXPECT_EQ("KOV", QCoreApplication::applicationName());
        EXPECT_EQ("Ordexsystems", QCoreApplication::organizationName());
        // The free localSettingsFile() must agree with the settings manager's path plus kov.ini.
        EXPECT_EQ(c.path + "/kov.ini", localSettingsFile());
        EXPECT_EQ(c.path, kov->settings()->settingsPath());
        EXPECT_EQ(c.trace, kov->log()->trace());
        const QString line = QString("Settings path: \"%1\"").arg(c.path);
        // filter() keeps every line that contains the text, so a root that logged its path twice
        // or not at all fails the count of one.
        const QStringList found = coreLines(*kov).filter(line);
        ASSERT_EQ(1, found.size());
        // The matching line must also carry the Kov tag, so it was written on the root's behalf.
        EXPECT_TRUE(found.first().contains("| Kov ")) << found.first().toStdString();
        // Tracing is switched on through the core's log, so it is switched off again here;
        // otherwise the second case's trace could reach the third case, which expects it off.
        kov->app()->log()->setTrace(false);
    }
}

// Checks icon lookup order, then that every typed getter on the root and the matching entry in its
// accessor table return the same object.
TEST_F(KovRootTest, HandsOutItsManagersAndFindsBuiltInIconsFirst)
{
    // A picture of the application folder never stands in for a built-in one.
    ASSERT_TRUE(QDir().mkpath(m_core.folder() + "/icons"));
    // One small 8x8 red picture is saved twice: under a name the built-in resources also have, and
    // under a name that only the folder has.
    QImage small(8, 8, QImage::Format_ARGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(m_core.folder() + "/icons/monitor.png"));
    ASSERT_TRUE(small.save(m_core.folder() + "/icons/only_here.png"));

    QKov kov(QCoreApplication::instance());
    ASSERT_NE(nullptr, kov.app());
    // The last two search path entries must be the resources first and the folder second; QDir
    // tries icons: prefixes in that order.
    const QStringList iconPaths = QDir::searchPaths("icons");
    ASSERT_GE(iconPaths.size(), 2);
    EXPECT_EQ((QStringList{":/icons", m_core.folder() + "/icons"}), iconPaths.mid(iconPaths.size() - 2));
    EXPECT_EQ(QImage(":/icons/monitor.png").size(), QImage("icons:monitor.png").size());
    // The built-in monitor picture differs in size from the 8x8 one, so the size shows which file
    // was loaded.
    EXPECT_NE(small.size(), QImage("icons:monitor.png").size());
    EXPECT_EQ(small.size(), QImage("icons:only_here.png").size());

    // The root is its own accessor table; both qobject_cast and qt_metacast with the interface id
    // string must find it.
    KovInterface* table = &kov;
    EXPECT_EQ(table, qobject_cast<KovInterface*>(&kov));
    EXPECT_NE(nullptr, kov.qt_metacast("com.ordex.Kov.KovInterface/1.0"));
    // Each table accessor must return the same object as the typed getter once that object is cast
    // to the interface type.
    EXPECT_EQ(static_cast<AppLogInterface*>(kov.log()), table->appLog());
    EXPECT_EQ(static_cast<MessageCenterInterface*>(kov.message()), table->messageCenter());
    EXPECT_EQ(static_cast<IfTaskScheduler*>(kov.guiThread()), table->taskScheduler());
    EXPECT_EQ(static_cast<SettingsManagerInterface*>(kov.settings()), table->settingsManager());
    ASSERT_NE(nullptr, kov.archive());
    EXPECT_EQ(static_cast<ArchiveInterface*>(kov.archive()), table->archiveInterface());
    // The archive is a child of the root, so Qt deletes it together with the root.
    EXPECT_EQ(&kov, kov.archive()->parent());
    EXPECT_NE(nullptr, kov.video());
    EXPECT_NE(nullptr, table->cmdLine());
    EXPECT_EQ(kov.log(), kov.property("log").value<QObject*>());
    EXPECT_EQ(kov.message(), kov.property("message").value<QObject*>());
    EXPECT_EQ(kov.archive(), kov.property("archive").value<QObject*>());

    // The root services and the view framework, each once, in both tables.
    EXPECT_EQ(static_cast<AdminManagerInterface*>(kov.admin()), table->adminManager());
    EXPECT_EQ(static_cast<WindowManagerInterface*>(kov.windows()), table->windowManager());
    EXPECT_EQ(static_cast<MainMenuInterface*>(kov.menu()), table->mainMenu());
    EXPECT_EQ(static_cast<IconManagerInterface*>(kov.icons()), table->iconManager());
    EXPECT_EQ(static_cast<PluginManagerInterface*>(kov.plugins()), table->pluginManager());
    EXPECT_EQ(static_cast<DealerDataInterface*>(kov.dealers()), table->dealerData());
    EXPECT_EQ(static_cast<CurrentItemInterface*>(kov.current()), table->currentItem());
    EXPECT_EQ(static_cast<GridLayoutManagerInterface*>(kov.layouts()), table->gridLayoutManager());
    EXPECT_NE(nullptr, kov.views());
    EXPECT_EQ(static_cast<ConnectionManagerInterface*>(kov.connection()), table->connectionManager());
    // Each name must resolve to a live object through the meta-object property system, not just
    // through the getter.
    for (const char* name : {"windows", "plugins", "admin", "layouts", "menu", "dealers", "current", "connection"})
        EXPECT_NE(nullptr, kov.property(name).value<QObject*>()) << name;
    // The view registrations ran after the view manager's set-up, and the
    // message center has its pop-up.
    EXPECT_TRUE(kov.views()->isRegistered("LogView"));
    EXPECT_NE(nullptr, kov.message()->dialog());
    // The grid types are known, and their pictures reach every view through
    // the icon manager.
    EXPECT_FALSE(kov.layouts()->types().isNull());
    // An unknown layout type yields a fallback picture; the grid picture must differ from it,
    // which shows that the grid types registered their own pictures.
    const QImage fallback = kov.icons()->icon("layout.unknown_type", 0).pixmap(32, 32).toImage();
    const QImage grid = kov.icons()->icon("layout.grid2x2c4", 0).pixmap(32, 32).toImage();
    EXPECT_FALSE(grid.isNull());
    EXPECT_NE(fallback, grid);
}

// Pins the exact ordered lists of the root's own signals, slots and properties, so adding,
// removing or reordering any of them in the class fails here.
TEST_F(KovRootTest, PublishesItsSignalsSlotsAndProperties)
{
    const QMetaObject* meta = &QKov::staticMetaObject;
    QStringList signalList;
    QStringList publicSlots;
    QStringList privateSlots;
    // Starting at methodOffset skips the methods declared by base classes, so only the root's own
    // methods are collected.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QString signature = QString::fromLatin1(method.methodSignature());
        // Methods other than signals are split by access: public ones are the accessors, compared
        // by name only, and all others are compared by their full signature.
        if (method.methodType() == QMetaMethod::Signal)
            signalList << signature;
        else if (method.access() == QMetaMethod::Public)
            publicSlots << QString::fromLatin1(method.name());
        else
            privateSlots << signature;
    }
    EXPECT_EQ((QStringList{"mouseMoved(QWidget*,QMouseEvent*)", "mouseDragMoved(QWidget*,QDragMoveEvent*)",
                           "mousePressed(QWidget*,QMouseEvent*)", "mouseReleased(QWidget*,QMouseEvent*)"}),
              signalList);
    // The public slots are the accessors, in declaration order.
    EXPECT_EQ((QStringList{"app", "guiThread", "cmdLine", "settings", "connection", "windows", "admin", "menu",
                           "views", "actions", "layouts", "icons", "dealers", "message", "plugins", "input", "log",
                           "current", "ptz", "audio", "video", "archive"}),
              publicSlots);
    EXPECT_EQ((QStringList{"onConnectionStateChanged(bool)", "showServerWizard()"}), privateSlots);
    QStringList properties;
    // Every property is a read-only QObject*, and there are fewer of them than accessors; app and
    // views, for example, can be reached by slot but not by property.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        EXPECT_STREQ("QObject*", meta->property(i).typeName());
        EXPECT_FALSE(meta->property(i).isWritable());
        properties << QString::fromLatin1(meta->property(i).name());
    }
    EXPECT_EQ((QStringList{"log", "message", "windows", "plugins", "admin", "layouts", "menu", "input", "dealers",
                           "actions", "connection", "current", "ptz", "archive"}),
              properties);
}

// Connects with the same arguments every test here uses for the local profile, checks what the
// connect clears and sets, then disconnects and checks what is cleared.
TEST_F(KovRootTest, ConnectsALocalProfileThroughItsConnectionManager)
{
    QKov kov(QCoreApplication::instance());
    ASSERT_NE(nullptr, kov.app());
    QConnectionManager* connection = kov.connection();
    ASSERT_NE(nullptr, connection->addressBook());
    // A current device and a queued message are set first, so the test can see the connect clear
    // both.
    kov.current()->setDevice("ovra.001");
    kov.message()->show("before");

    ASSERT_TRUE(connection->connect(QString(), "Here", QString(), 0, "op", "pw"));
    // Any change of the connection clears the queue of messages.
    EXPECT_EQ(0, kov.message()->messageCount());
    // A true result from connect() only starts the connection, so isConnected is polled for up to
    // 5 s.
    ASSERT_TRUE(QTest::qWaitFor([connection] { return connection->isConnected(); }, 5000));
    // The local profile's id is "default" in both the core's connection manager and the settings.
    EXPECT_EQ("default", kov.app()->connectionManager()->connectionId());
    EXPECT_EQ("default", kov.settings()->serverId());
    EXPECT_EQ(QString(), kov.current()->device());
    EXPECT_FALSE(connection->isNewProfile());

    ASSERT_TRUE(connection->disconnect());
    // Disconnect is also asynchronous; the test waits for state 0 before checking that the server
    // id is empty.
    ASSERT_TRUE(QTest::qWaitFor([connection] { return connection->state() == 0; }, 5000));
    EXPECT_EQ(QString(), kov.settings()->serverId());
    EXPECT_FALSE(kov.app()->connectionManager()->isConnected());
}

// Calls the wizard slot twice, once unconnected and once connected in administrator mode, and
// counts how many times the wizard dialog appears.
TEST_F(KovRootTest, TheServerWizardRunsOnlyWhileConnectedAndEndsAdministratorMode)
{
    QKov kov(QCoreApplication::instance());
    int wizards = 0;
    // The wizard's exec() blocks, so this timer looks for it as the active modal widget every 20
    // ms, counts it and rejects it so the slot can return.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&wizards] {
        if (auto* dialog = qobject_cast<QToolboxAddServerDialog*>(QApplication::activeModalWidget())) {
            ++wizards;
            dialog->reject();
        }
    });
    answer.start(20);
    // showServerWizard is private, so it is called through the meta-object; while unconnected it
    // must show nothing.
    ASSERT_TRUE(QMetaObject::invokeMethod(&kov, "showServerWizard"));
    EXPECT_EQ(0, wizards);

    QConnectionManager* connection = kov.connection();
    ASSERT_TRUE(connection->connect(QString(), "Here", QString(), 0, "op", "pw"));
    ASSERT_TRUE(QTest::qWaitFor([connection] { return connection->isConnected(); }, 5000));
    // Administrator mode is entered just before the second call, so the test can see the wizard
    // end it.
    kov.admin()->setPassword("admin-pw");
    ASSERT_TRUE(kov.admin()->logIn("admin-pw"));
    ASSERT_TRUE(QMetaObject::invokeMethod(&kov, "showServerWizard"));
    EXPECT_EQ(1, wizards);
    EXPECT_FALSE(kov.admin()->isLoggedIn());

    ASSERT_TRUE(connection->disconnect());
    ASSERT_TRUE(QTest::qWaitFor([connection] { return connection->state() == 0; }, 5000));
}

// The floating toolboxes among the application's windows.
static QList<QToolboxView*> floatingToolboxes()
{
    // Collects the top-level widgets that are toolbox views; a floating toolbox has no parent and
    // so appears in this list.
    QList<QToolboxView*> result;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* toolbox = qobject_cast<QToolboxView*>(widget))
            result << toolbox;
    }
    return result;
}

// Runs two connect and disconnect rounds: the first round moves the toolbox, the second checks
// that the geometry came back, and each disconnect must delete the window.
TEST_F(KovRootTest, AFloatingToolboxLivesWhileConnectedAndKeepsItsGeometry)
{
    QKov kov(QCoreApplication::instance());
    QConnectionManager* connection = kov.connection();
    EXPECT_TRUE(floatingToolboxes().isEmpty());
    const QRect placed(200, 150, 320, 480);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(connection->connect(QString(), "Here", QString(), 0, "op", "pw"));
        ASSERT_SOON(connection->isConnected(), 5000);
        const QList<QToolboxView*> toolboxes = floatingToolboxes();
        ASSERT_EQ(toolboxes.size(), 1);
        // QPointer becomes null when the widget is deleted, which is how the test sees the
        // disconnect remove it.
        QPointer<QToolboxView> toolbox = toolboxes.first();
        EXPECT_EQ(toolbox->parentWidget(), nullptr);
        EXPECT_TRUE(toolbox->windowFlags().testFlag(Qt::Tool));
        EXPECT_TRUE(toolbox->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Only the first round places the window; the second round finds the toolbox rebuilt at
        // the same rectangle.
        if (round == 0)
            toolbox->setGeometry(placed);
        else
            EXPECT_EQ(toolbox->geometry(), placed) << "restored at the next connect";

        ASSERT_TRUE(connection->disconnect());
        ASSERT_SOON(connection->state() == 0, 5000);
        EXPECT_TRUE(toolbox.isNull()) << "gone with the connection";
    }
}

TEST_F(KovRootTest, TheToolboxActionBringsUpTheToolboxOnlyWhileOneExists)
{
    QKov kov(QCoreApplication::instance());
    ASSERT_NE(nullptr, kov.app());
    kov.admin()->setPassword("admin-pw");
    ASSERT_TRUE(kov.admin()->logIn("admin-pw"));
    // The action has no parent and is owned here, so it stays alive across the connections below.
    std::unique_ptr<QAction> action(kov.actions()->createAction(nullptr, "ToolboxViewAction", {}));
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());

    // Unconnected there is nothing to show, and nothing is made for it.
    EXPECT_EQ(kov.toolboxWindow(), nullptr);
    // Triggered with no connection, the action must create no toolbox.
    action->trigger();
    EXPECT_TRUE(floatingToolboxes().isEmpty());

    QConnectionManager* connection = kov.connection();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(connection->connect(QString(), "Here", QString(), 0, "op", "pw"));
        ASSERT_SOON(connection->isConnected(), 5000);
        QPointer<QWidget> toolbox = kov.toolboxWindow();
        ASSERT_NE(toolbox, nullptr);
        // Exactly one floating toolbox exists, and it is the one the root hands out.
        EXPECT_EQ(floatingToolboxes(), QList<QToolboxView*>{qobject_cast<QToolboxView*>(toolbox.data())});
        // The toolbox is created hidden; only the action shows it.
        EXPECT_FALSE(toolbox->isVisible());
        action->trigger();
        EXPECT_TRUE(toolbox->isVisible());
        // A minimised toolbox comes back to its normal state.
        toolbox->showMinimized();
        action->trigger();
        EXPECT_FALSE(toolbox->isMinimized());
        EXPECT_TRUE(toolbox->isVisible());

        ASSERT_TRUE(connection->disconnect());
        ASSERT_SOON(connection->state() == 0, 5000);
        // The window is gone after the disconnect, and the root no longer hands out a pointer to
        // it.
        EXPECT_TRUE(toolbox.isNull());
        EXPECT_EQ(kov.toolboxWindow(), nullptr);
        // The same action, kept across the connection, touches no dead window.
        action->trigger();
        // The second round then repeats the whole cycle with the same action.
        EXPECT_TRUE(floatingToolboxes().isEmpty());
    }
}

// closeApplication hides the open windows and sets the closing flag; the flag stays set even after
// a window is shown again.
TEST_F(KovRootTest, ClosingTheApplicationClosesItsWindowsForGood)
{
    QKov kov(QCoreApplication::instance());
    QWidget window;
    window.show();
    EXPECT_FALSE(kov.isClosing());
    kov.closeApplication();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(kov.isClosing());
    window.show();
    EXPECT_TRUE(kov.isClosing());
}

} // namespace
