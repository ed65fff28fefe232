/*
 * Builds and tears down the control's application root. The constructor checks Qt's own settings
 * files, registers resources, reads the command line, sets the icon search path, application
 * identity and settings path, then loads core. Only when core loads does setUp run: it initialises
 * the managers, creates the archive, PTZ manager, audio player, log window and scheduler actions,
 * fills the registration tables and installs the event filter. Connection changes create or retire
 * the toolbox and PTZ control windows. The destructor lets everything that uses core go before
 * core is unloaded; the remaining methods hand out the members.
 */
#include "QKov.h"

#include "ApplicationFolder.h"
#include "ControlResources.h"
#include "IfApp.h"
#include "IfAppLog.h"
#include "KovRegistrations.h"
#include "LocalSettingsFile.h"
#include "LoopGuard.h"
#include "QAudioPlayer.h"
#include "QLogView.h"
#include "QPtzControlView.h"
#include "QPtzManager.h"
#include "QSchedulerGuiActions.h"
#include "QToolboxAddServerDialog.h"
#include "QToolboxView.h"
#include "QtOwnSettingsFiles.h"
#include "RetiredViews.h"
#include "SettingsFileCheck.h"
#include "SettingsManagerInterface.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDragMoveEvent>
#include <QIcon>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>

namespace {

// The application the style sheets and translators go to: the given one, or
// the process's own when the root is made without one (the class factory's
// form), so that neither manager is left without an application.
QApplication* widgetApplication(QObject* application)
{
    // qobject_cast yields null when the chosen object is not a QApplication, so both managers then
    // get null.
    return qobject_cast<QApplication*>(application ? application : QCoreApplication::instance());
}

} // namespace

// Members are built in their declaration order, not the order of this list; m_connection receives
// the address of m_settings, which is declared earlier and so already constructed.
QKov::QKov(QObject* application)
    : QObject(nullptr)
    , m_application(application)
    , m_log(this)
    , m_plugins(this)
    , m_styleSheets(widgetApplication(application))
    , m_languages(widgetApplication(application))
    , m_settings(this)
    , m_connection(this, &m_settings)
    , m_windows(this, this)
    , m_menu(this, nullptr)
    , m_actions(this)
    , m_layouts(this, this)
    , m_message(this, this)
    , m_input(this)
    , m_current(this, this)
    , m_retiredWindows(new RetiredViews())
{
    // Before any dialog or theme icon of the control: Qt reads these files
    // itself, without the program's settings objects.
    QtOwnSettingsFiles::check(QtOwnSettingsFiles::readByWidgets(QIcon::themeSearchPaths()));
    registerControlResources();
    m_cmdLine.load(QCoreApplication::arguments());
    addIconSearchPath();
    // Set before settingsPath() below, whose fallback folder is built from the application name.
    QCoreApplication::setApplicationName(QStringLiteral("KOV"));
    QCoreApplication::setOrganizationName(QStringLiteral("Ordexsystems"));

    // The same folder goes to the local settings file and to the settings manager, so both read
    // from one place.
    const QString path = settingsPath();
    setLocalSettingsFile(path);
    m_settings.setSettingsPath(path);

    // Without core the constructor stops here: setUp never runs, so the archive, PTZ manager,
    // audio player, log window and scheduler actions stay null, and so do their accessors.
    if (!loadCore())
        return;
    setUp(path);
}

QKov::~QKov()
{
    // Both log callbacks capture this; they are replaced with empty ones first so nothing later in
    // the teardown writes through a root that is going away.
    SettingsFileCheck::setLog(SettingsFileCheck::Log());
    LoopGuard::setLog(LoopGuard::Log());
    // Only a filter that setUp installed is removed.
    if (m_filtering && m_application)
        m_application->removeEventFilter(this);
    // Normally gone with the connection; their settings handles belong to
    // groups of the settings manager: a root deleted while still connected
    // lets them go first. No loop of theirs runs any more: the control goes
    // only once its loops have returned.
    retireConnectedWindows(true);
    delete m_retiredWindows;
    m_retiredWindows = nullptr;
    delete m_audio;
    m_audio = nullptr;
    delete m_ptz;
    m_ptz = nullptr;
    delete m_logWindow;
    m_logWindow = nullptr;
    // stop closes each player's commands and stops the archive thread; only then are the players
    // deleted with the archive.
    if (m_archive)
        m_archive->stop();
    // The players observe core's reader streams: they go before core does.
    delete m_archive;
    m_archive = nullptr;
    m_message.deleteDialog();
    m_plugins.unload();
    // Its file client holds core's commands: it goes while core is there.
    m_connection.shutDown();
    // Reached only after the plugins, the archive and the connection's file client have let go of
    // core's objects.
    if (m_coreLoader.isLoaded())
        m_coreLoader.unload();
    delete m_schedulerActions;
    m_schedulerActions = nullptr;
    m_video.deleteFactories();
    // The interface came from the loader, so it is cleared now that core is unloaded.
    m_app = nullptr;
}

QString QKov::settingsPath() const
{
    // With the application name set to "KOV", the fallback is "<home>/KOV/gui".
    const QString fallback = QDir::homePath() + '/' + QCoreApplication::applicationName() + QStringLiteral("/gui");
    const QString path = m_cmdLine.value(QStringLiteral("settings_path"), fallback).toString();
    // Given without a value the option would put the settings file at the
    // root of the file system.
    return path.isEmpty() ? fallback : path;
}

void QKov::addIconSearchPath()
{
    // The built-in icons come first: a file of the same name in the
    // application folder never replaces one of them.
    const QStringList own{QStringLiteral(":/icons"), applicationFolder() + QStringLiteral("/icons")};
    // Our two paths are removed first and then appended, so they are never listed twice and any
    // paths already registered are searched before them.
    QStringList paths = QDir::searchPaths(QStringLiteral("icons"));
    for (const QString& path : own)
        paths.removeAll(path);
    QDir::setSearchPaths(QStringLiteral("icons"), paths + own);
}

bool QKov::loadCore()
{
    if (!m_coreLoader.load(applicationFolder(), QCoreApplication::arguments(), 0)) {
        QMessageBox::critical(nullptr, tr("KOV"), tr("Can't load core.dll!\r\nPlease reinstall the application."),
                              QMessageBox::Ok);
        return false;
    }
    void* out = nullptr;
    IfApp* loaded = m_coreLoader.app();
    // m_app stays null when the loader gives no app or the query refuses; the log is then bound to
    // null.
    m_app = loaded && loaded->query(IfApp::IID, &out) ? static_cast<IfApp*>(out) : nullptr;
    m_log.bindCoreLog(m_app ? m_app->log() : nullptr);
    // The control's settings files report refused values to the log, those
    // checked before core was loaded (the option file) included.
    SettingsFileCheck::setLog([this](const QString& line) { m_log.write(line, QStringLiteral("Settings")); });
    // A window deleted under its own loop: the fault is told, the program goes on.
    LoopGuard::setLog([this](const QString& line) { m_log.write(line, QStringLiteral("Windows")); });
    // The "guitrace" option switches the log's trace on.
    if (m_cmdLine.options().contains(QStringLiteral("guitrace")))
        m_log.setTrace(true);
    return true;
}

void QKov::setUp(const QString& settingsPath)
{
    m_languages.init(this);
    m_styleSheets.init(this);
    // The "server" option only sets the dealer data's server mode.
    m_dealers.setServerMode(m_cmdLine.options().contains(QStringLiteral("server")));

    m_admin.init(this);
    m_windows.init();
    m_views.init();
    m_actions.init();
    m_icons.init(this);
    m_layouts.initialize();
    m_connection.init(this);
    m_video.init(this);
    // The message center is given the connection manager, initialised just before.
    m_message.init(&m_connection);

    // start asks core, through app(), how many archive readers there are, so it relies on loadCore
    // having set m_app.
    m_archive = new QKovArchive(this, this);
    m_archive->start();
    m_ptz = new QPtzManager(this, nullptr);
    m_audio = new QAudioPlayer(this, nullptr);

    m_log.write(QStringLiteral("Settings path: \"%1\"").arg(settingsPath));

    m_logWindow = new QLogView(this, QString(), m_settings.localSettings(QStringLiteral("logview")), nullptr,
                               QVariantHash(), nullptr);
    // QOverload picks the bool form of the overloaded signal.
    connect(&m_connection, QOverload<bool>::of(&QConnectionManager::connectionStateChanged), this,
            &QKov::onConnectionStateChanged);

    m_schedulerActions = new QSchedulerGuiActions(this);
    // Registered before the views, actions, pages and plugins; without core's app the factory
    // passed is null.
    m_schedulerActions->registerWith(m_app ? m_app->schedulerItemFactory() : nullptr);
    registerViews(this);
    registerActions(this);
    addMenuActions(this, this);
    registerConfigPages(this);
    registerPlugins(this);
    registerVideoLayers(&m_video);

    // A root made without an application installs no filter, although its style sheets and
    // translators still go to the process's application.
    if (m_application) {
        m_application->installEventFilter(this);
        m_filtering = true;
    }
}

QWidget* QKov::logWindow() const
{
    return m_logWindow;
}

QWidget* QKov::toolboxWindow() const
{
    return m_toolbox;
}

void QKov::closeApplication()
{
    // Set before the windows close, so code run by their close handling already sees isClosing()
    // true.
    m_closing = true;
    QApplication::closeAllWindows();
}

bool QKov::eventFilter(QObject* watched, QEvent* event)
{
    // Mouse events are announced and passed on, never consumed.
    switch (event->type()) {
    case QEvent::MouseMove:
        // watched may be a non-widget such as the application object; the widget passed is then
        // null.
        emit mouseMoved(qobject_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::DragMove:
        emit mouseDragMoved(qobject_cast<QWidget*>(watched), static_cast<QDragMoveEvent*>(event));
        return false;
    case QEvent::MouseButtonPress:
        emit mousePressed(qobject_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::MouseButtonRelease:
        emit mouseReleased(qobject_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Only key events can be consumed, and only when the shortcut filter says so.
        return m_keyFilter.eventFilter(watched, event);
    default:
        return false;
    }
}

void QKov::onConnectionStateChanged(bool connected)
{
    // Connecting retires only the old toolbox; disconnecting retires both windows. Example:
    // connect makes toolbox A and panel P; a second connect retires A, makes B and keeps P; a
    // disconnect retires B and P.
    retireConnectedWindows(!connected);
    if (!connected)
        return;
    m_toolbox = new QToolboxView(this, QString(), m_settings.localSettings(QStringLiteral("Toolbox")),
                                 m_settings.globalSettings(QStringLiteral("Toolbox")), QVariantHash(), nullptr);
    // The PTZ panel is kept across reconnects and made only when none exists.
    if (!m_ptzControl) {
        const QString group = QStringLiteral("PtzControlView");
        m_ptzControl = new QPtzControlView(this, QString(), m_settings.localSettings(group),
                                           m_settings.globalSettings(group), QVariantHash(), nullptr);
    }
    if (m_connection.isNewProfile())
        QTimer::singleShot(500, this, &QKov::showServerWizard);
}

void QKov::retireConnectedWindows(bool ptzControl)
{
    // Cleared first: a window's teardown may reach back for the root's one.
    QWidget* toolbox = m_toolbox;
    m_toolbox = nullptr;
    QWidget* panel = ptzControl ? m_ptzControl : nullptr;
    if (ptzControl)
        m_ptzControl = nullptr;
    m_retiredWindows->retire(toolbox);
    m_retiredWindows->retire(panel);
}

void QKov::showServerWizard()
{
    // Checked again because the connection may have dropped during the delay.
    if (!m_connection.isConnected())
        return;
    const LoopGuard loop(this);
    runServerWizard(this, nullptr);
    // The admin logs out only when the guard reports the root still alive after the wizard's loop
    // returns.
    if (loop.ownerAlive())
        m_admin.logOut();
}

IfApp* QKov::app()
{
    return m_app;
}

IfTaskScheduler* QKov::taskScheduler()
{
    // The same scheduler object that guiThread returns.
    return &m_guiThread;
}

AppLogInterface* QKov::appLog()
{
    return &m_log;
}

SettingsManagerInterface* QKov::settingsManager()
{
    return &m_settings;
}

ActionManagerInterface* QKov::actionManager()
{
    return &m_actions;
}

AdminManagerInterface* QKov::adminManager()
{
    return &m_admin;
}

WindowManagerInterface* QKov::windowManager()
{
    return &m_windows;
}

MainMenuInterface* QKov::mainMenu()
{
    return &m_menu;
}

IconManagerInterface* QKov::iconManager()
{
    return &m_icons;
}

MessageCenterInterface* QKov::messageCenter()
{
    return &m_message;
}

PluginManagerInterface* QKov::pluginManager()
{
    return &m_plugins;
}

InputDeviceContextInterface* QKov::inputDeviceContext()
{
    return &m_input;
}

GridLayoutManagerInterface* QKov::gridLayoutManager()
{
    return &m_layouts;
}

ConnectionManagerInterface* QKov::connectionManager()
{
    return &m_connection;
}

DealerDataInterface* QKov::dealerData()
{
    return &m_dealers;
}

CurrentItemInterface* QKov::currentItem()
{
    return &m_current;
}

PTZManagerInterface* QKov::ptzManager()
{
    // Null until setUp has run.
    return m_ptz;
}

AudioPlayerInterface* QKov::audioPlayer()
{
    return m_audio;
}

ArchiveInterface* QKov::archiveInterface()
{
    // Null until setUp has run.
    return m_archive;
}

QKovTaskScheduler* QKov::guiThread()
{
    return &m_guiThread;
}

CmdLineInterface* QKov::cmdLine()
{
    return &m_cmdLine;
}

QSettingsManager* QKov::settings()
{
    return &m_settings;
}

QConnectionManager* QKov::connection()
{
    return &m_connection;
}

QWindowManager* QKov::windows()
{
    return &m_windows;
}

QAdminManager* QKov::admin()
{
    return &m_admin;
}

QMainMenu* QKov::menu()
{
    return &m_menu;
}

QViewManager* QKov::views()
{
    return &m_views;
}

QActionManager* QKov::actions()
{
    return &m_actions;
}

QGridLayoutManager* QKov::layouts()
{
    return &m_layouts;
}

QIconManager* QKov::icons()
{
    return &m_icons;
}

QDealerData* QKov::dealers()
{
    return &m_dealers;
}

QMessageCenter* QKov::message()
{
    return &m_message;
}

QPluginManager* QKov::plugins()
{
    return &m_plugins;
}

QInputDeviceContext* QKov::input()
{
    return &m_input;
}

QAppLog* QKov::log()
{
    return &m_log;
}

QCurrentItem* QKov::current()
{
    return &m_current;
}

QPtzManager* QKov::ptz()
{
    return m_ptz;
}

QAudioPlayer* QKov::audio()
{
    return m_audio;
}

QVideoDisplayFactory* QKov::video()
{
    return &m_video;
}

QKovArchive* QKov::archive()
{
    return m_archive;
}

QObject* QKov::windowsObject()
{
    // This and the other …Object readers expose the managers as QObjects for the properties.
    return &m_windows;
}

QObject* QKov::pluginsObject()
{
    return &m_plugins;
}

QObject* QKov::adminObject()
{
    return &m_admin;
}

QObject* QKov::layoutsObject()
{
    return &m_layouts;
}

QObject* QKov::menuObject()
{
    return &m_menu;
}

QObject* QKov::inputObject()
{
    return &m_input;
}

QObject* QKov::dealersObject()
{
    return &m_dealers;
}

QObject* QKov::actionsObject()
{
    return &m_actions;
}

QObject* QKov::connectionObject()
{
    return &m_connection;
}

QObject* QKov::currentObject()
{
    return &m_current;
}

QObject* QKov::ptzObject()
{
    // Null before setUp, like ptz().
    return m_ptz;
}
