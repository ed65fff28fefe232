#include "QKov.h"

#include "ApplicationFolder.h"
#include "ControlResources.h"
#include "IfApp.h"
#include "IfAppLog.h"
#include "KovRegistrations.h"
#include "LocalSettingsFile.h"
#include "QAudioPlayer.h"
#include "QLogView.h"
#include "SettingsManagerInterface.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>

namespace {

// The application the style sheets and translators go to: the given one, or
// the process's own when the root is made without one (the class factory's
// form), so that neither manager is left without an application.
QApplication* widgetApplication(QObject* application)
{
    return qobject_cast<QApplication*>(application ? application : QCoreApplication::instance());
}

} // namespace

QKov::QKov(QObject* application)
    : QObject(nullptr)
    , m_application(application)
    , m_log(this)
    , m_plugins(this)
    , m_styleSheets(widgetApplication(application))
    , m_languages(widgetApplication(application))
    , m_settings(this)
    , m_windows(this, this)
    , m_menu(this, nullptr)
    , m_layouts(this, this)
    , m_message(this, this)
    , m_current(this, this)
{
    registerControlResources();
    m_cmdLine.load(QCoreApplication::arguments());
    addIconSearchPath();
    QCoreApplication::setApplicationName(QStringLiteral("KOV"));
    QCoreApplication::setOrganizationName(QStringLiteral("Ordexsystems"));

    const QString path = settingsPath();
    setLocalSettingsFile(path);
    m_settings.setSettingsPath(path);

    if (!loadCore())
        return;
    setUp(path);
}

QKov::~QKov()
{
    if (m_filtering && m_application)
        m_application->removeEventFilter(this);
    delete m_audio;
    m_audio = nullptr;
    // LATER (PTZ manager, issue 30): delete m_ptz when it exists.
    delete m_logWindow;
    m_logWindow = nullptr;
    if (m_archive)
        m_archive->stop();
    // The players observe core's reader streams: they go before core does.
    delete m_archive;
    m_archive = nullptr;
    m_message.deleteDialog();
    m_plugins.unload();
    if (m_coreLoader.isLoaded())
        m_coreLoader.unload();
    m_video.deleteFactories();
    m_app = nullptr;
}

QString QKov::settingsPath() const
{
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
    m_app = loaded && loaded->query(IfApp::IID, &out) ? static_cast<IfApp*>(out) : nullptr;
    m_log.bindCoreLog(m_app ? m_app->log() : nullptr);
    if (m_cmdLine.options().contains(QStringLiteral("guitrace")))
        m_log.setTrace(true);
    return true;
}

void QKov::setUp(const QString& settingsPath)
{
    m_languages.init(this);
    m_styleSheets.init(this);
    m_dealers.setServerMode(m_cmdLine.options().contains(QStringLiteral("server")));

    m_admin.init(this);
    m_windows.init();
    m_views.init();
    // LATER (action manager, issue 40): m_actions.init(this);
    m_icons.init(this);
    m_layouts.initialize();
    // LATER (connection manager, issue 26): m_connection.init(this);
    m_video.init(this);
    m_message.init(nullptr);

    m_archive = new QKovArchive(this, this);
    m_archive->start();
    // LATER (PTZ manager, issue 30): m_ptz = new QPtzManager(this, nullptr);
    m_audio = new QAudioPlayer(this, nullptr);

    m_log.write(QStringLiteral("Settings path: \"%1\"").arg(settingsPath));

    m_logWindow = new QLogView(this, QString(), m_settings.localSettings(QStringLiteral("logview")), nullptr,
                               QVariantHash(), nullptr);
    // LATER (connection manager, issue 26): connect its connectionStateChanged(bool)
    // to onConnectionStateChanged, and hand it to m_current.followConnection.

    // LATER (scheduler actions, issue 45): registerSchedulerActions(this);
    registerViews(this);
    // LATER (action manager, issue 40): registerActions(this); addMenuActions(this);
    registerConfigPages(this);
    // LATER (GUI plug-ins, issue 42): registerPlugins(this), which ends with
    // m_plugins.load(the plug-in folder, this).
    registerVideoLayers(&m_video);

    if (m_application) {
        m_application->installEventFilter(this);
        m_filtering = true;
    }
}

void QKov::closeApplication()
{
    m_closing = true;
    QApplication::closeAllWindows();
}

bool QKov::eventFilter(QObject* watched, QEvent* event)
{
    // LATER (action manager, issue 40): the mouse signals and the keyboard
    // shortcuts; till then every event passes on.
    return QObject::eventFilter(watched, event);
}

void QKov::onConnectionStateChanged(bool connected)
{
    Q_UNUSED(connected)
    // LATER (toolbox, issue 37): connected makes m_toolbox, disconnected deletes it.
    // LATER (PTZ control view, issue 43): connected makes m_ptzControl, disconnected deletes it.
    // LATER (connection manager, issue 26): connected with a new profile calls
    // showServerWizard once after 500 ms.
}

void QKov::showServerWizard()
{
    // LATER (wizard, issue 39): while connected, run the add-server wizard
    // with the root, then log the administrator out.
}

IfApp* QKov::app()
{
    return m_app;
}

IfTaskScheduler* QKov::taskScheduler()
{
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
    return nullptr; // LATER (action manager, issue 40)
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
    return nullptr; // LATER (input device context, issue 40)
}

GridLayoutManagerInterface* QKov::gridLayoutManager()
{
    return &m_layouts;
}

ConnectionManagerInterface* QKov::connectionManager()
{
    return nullptr; // LATER (connection manager, issue 26)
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
    return nullptr; // LATER (PTZ manager, issue 30)
}

AudioPlayerInterface* QKov::audioPlayer()
{
    return m_audio;
}

ArchiveInterface* QKov::archiveInterface()
{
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
    return nullptr; // LATER (connection manager, issue 26)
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
    return nullptr; // LATER (action manager, issue 40)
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
    return nullptr; // LATER (input device context, issue 40)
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
    return nullptr; // LATER (PTZ manager, issue 30)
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
    return nullptr; // LATER (input device context, issue 40)
}

QObject* QKov::dealersObject()
{
    return &m_dealers;
}

QObject* QKov::actionsObject()
{
    return nullptr; // LATER (action manager, issue 40)
}

QObject* QKov::connectionObject()
{
    return nullptr; // LATER (connection manager, issue 26)
}

QObject* QKov::currentObject()
{
    return &m_current;
}

QObject* QKov::ptzObject()
{
    return nullptr; // LATER (PTZ manager, issue 30)
}
