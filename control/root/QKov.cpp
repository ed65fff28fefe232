#include "QKov.h"

#include "ApplicationFolder.h"
#include "ControlResources.h"
#include "IfApp.h"
#include "LocalSettingsFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>

QKov::QKov(QObject* application)
    : QObject(nullptr)
    , m_application(application)
    , m_log(this)
    , m_settings(this)
    , m_message(this, this)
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
    // LATER (audio player, issue 31): delete m_audio when it exists.
    // LATER (PTZ manager, issue 30): delete m_ptz when it exists.
    // LATER (log view, issue 24): delete m_logWindow when it exists.
    if (m_archive)
        m_archive->stop();
    m_message.deleteDialog();
    // LATER (plug-in manager, issue 22): m_plugins.unload(), which exits and
    // deletes every plug-in.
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
    // LATER (languages, issue 22): m_languages.init(this);
    // LATER (style sheets, issue 22): m_styleSheets.init(this);
    // LATER (branding data, issue 22): m_dealers.setServerMode(option "server" present);

    // LATER (administrator lock, issue 22): m_admin.init(this);
    // LATER (window manager, issue 24): m_windows.init();
    // LATER (view manager, issue 24): m_views.init();
    // LATER (action manager, issue 40): m_actions.init(this);
    // LATER (icon manager, issue 22): m_icons.init(this);
    // LATER (grid layout manager, issue 27): m_layouts.initialize();
    // LATER (connection manager, issue 26): m_connection.init(this);
    m_video.init(this);
    // LATER (connection manager, issue 26): the message center follows it.
    m_message.init(nullptr);

    m_archive = new QKovArchive(this, this);
    m_archive->start();
    // LATER (PTZ manager, issue 30): m_ptz = new QPtzManager(this, nullptr);
    // LATER (audio player, issue 31): m_audio = new QAudioPlayer(this, nullptr);

    m_log.write(QStringLiteral("Settings path: \"%1\"").arg(settingsPath));

    // LATER (log view, issue 24): m_logWindow = new QLogView(this, QString(),
    // localSettings("logview"), nullptr, QContextData(), nullptr);
    // LATER (connection manager, issue 26): connect its connectionStateChanged(bool)
    // to onConnectionStateChanged.

    // LATER (scheduler actions, issue 45): registerSchedulerActions(this);
    // LATER (view registrations, issue 24): registerViews(this);
    // LATER (action manager, issue 40): registerActions(this); addMenuActions(this);
    // LATER (view registrations, issue 24): registerConfigPages(this);
    // LATER (GUI plug-ins, issue 42): registerPlugins(this);
    // LATER (view registrations, issue 24): registerVideoLayers(&m_video);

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
    return nullptr; // LATER (administrator lock, issue 22)
}

WindowManagerInterface* QKov::windowManager()
{
    return nullptr; // LATER (window manager, issue 24)
}

MainMenuInterface* QKov::mainMenu()
{
    return nullptr; // LATER (main menu, issue 24)
}

IconManagerInterface* QKov::iconManager()
{
    return nullptr; // LATER (icon manager, issue 22)
}

MessageCenterInterface* QKov::messageCenter()
{
    return &m_message;
}

PluginManagerInterface* QKov::pluginManager()
{
    return nullptr; // LATER (plug-in manager, issue 22)
}

InputDeviceContextInterface* QKov::inputDeviceContext()
{
    return nullptr; // LATER (input device context, issue 40)
}

GridLayoutManagerInterface* QKov::gridLayoutManager()
{
    return nullptr; // LATER (grid layout manager, issue 27)
}

ConnectionManagerInterface* QKov::connectionManager()
{
    return nullptr; // LATER (connection manager, issue 26)
}

DealerDataInterface* QKov::dealerData()
{
    return nullptr; // LATER (branding data, issue 22)
}

CurrentItemInterface* QKov::currentItem()
{
    return nullptr; // LATER (current item, issue 22)
}

PTZManagerInterface* QKov::ptzManager()
{
    return nullptr; // LATER (PTZ manager, issue 30)
}

AudioPlayerInterface* QKov::audioPlayer()
{
    return nullptr; // LATER (audio player, issue 31)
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
    return nullptr; // LATER (window manager, issue 24)
}

QAdminManager* QKov::admin()
{
    return nullptr; // LATER (administrator lock, issue 22)
}

QMainMenu* QKov::menu()
{
    return nullptr; // LATER (main menu, issue 24)
}

QViewManager* QKov::views()
{
    return nullptr; // LATER (view manager, issue 24)
}

QActionManager* QKov::actions()
{
    return nullptr; // LATER (action manager, issue 40)
}

QGridLayoutManager* QKov::layouts()
{
    return nullptr; // LATER (grid layout manager, issue 27)
}

QIconManager* QKov::icons()
{
    return nullptr; // LATER (icon manager, issue 22)
}

QDealerData* QKov::dealers()
{
    return nullptr; // LATER (branding data, issue 22)
}

QMessageCenter* QKov::message()
{
    return &m_message;
}

QPluginManager* QKov::plugins()
{
    return nullptr; // LATER (plug-in manager, issue 22)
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
    return nullptr; // LATER (current item, issue 22)
}

QPtzManager* QKov::ptz()
{
    return nullptr; // LATER (PTZ manager, issue 30)
}

QAudioPlayer* QKov::audio()
{
    return nullptr; // LATER (audio player, issue 31)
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
    return nullptr; // LATER (window manager, issue 24)
}

QObject* QKov::pluginsObject()
{
    return nullptr; // LATER (plug-in manager, issue 22)
}

QObject* QKov::adminObject()
{
    return nullptr; // LATER (administrator lock, issue 22)
}

QObject* QKov::layoutsObject()
{
    return nullptr; // LATER (grid layout manager, issue 27)
}

QObject* QKov::menuObject()
{
    return nullptr; // LATER (main menu, issue 24)
}

QObject* QKov::inputObject()
{
    return nullptr; // LATER (input device context, issue 40)
}

QObject* QKov::dealersObject()
{
    return nullptr; // LATER (branding data, issue 22)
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
    return nullptr; // LATER (current item, issue 22)
}

QObject* QKov::ptzObject()
{
    return nullptr; // LATER (PTZ manager, issue 30)
}
