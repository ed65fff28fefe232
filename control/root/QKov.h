#pragma once

#include "CoreDllLoader.h"
#include "KovInterface.h"
#include "LanguageManager.h"
#include "QActionManager.h"
#include "QAdminManager.h"
#include "QAppLog.h"
#include "QCmdLine.h"
#include "QConnectionManager.h"
#include "QCurrentItem.h"
#include "QDealerData.h"
#include "QGridLayoutManager.h"
#include "QIconManager.h"
#include "QInputDeviceContext.h"
#include "QKovArchive.h"
#include "QKovTaskScheduler.h"
#include "QMainMenu.h"
#include "QMessageCenter.h"
#include "QPluginManager.h"
#include "QSettingsManager.h"
#include "QVideoDisplayFactory.h"
#include "QViewManager.h"
#include "QWindowManager.h"
#include "StyleSheetManager.h"
#include "ShortcutKeyFilter.h"

#include <QObject>
#include <QString>

class QDragMoveEvent;
class QEvent;
class QLogView;
class QMouseEvent;
class QPtzControlView;
class QSchedulerGuiActions;
class QToolboxView;
class QWidget;
class RetiredViews;

// The application root of the control: it owns the core loader and the
// control's managers, sets the application's identity, icon search path and
// settings path, loads core, runs each manager's second set-up step, fills
// the registration tables, and offers the accessor table through which every
// other part of the control reaches the application's services. Without core
// it stays in its first set-up: the managers exist, nothing else does.
// Created, used and deleted in the GUI thread.
class QKov : public QObject, public KovInterface
{
    Q_OBJECT
    Q_CLASSINFO("ClassID", "{88C7786D-D2D9-4a99-9801-AD6CA7F6927F}")
    Q_CLASSINFO("InterfaceID", "{DE72C2F5-B670-484c-8128-90F5D95558F9}")
    Q_CLASSINFO("EventsID", "{CA690E7B-49EB-4e83-AA54-F33DF5F677E9}")
    Q_CLASSINFO("ToSuperClass", "QKov")
    Q_INTERFACES(KovInterface)
    Q_PROPERTY(QObject* log READ log)
    Q_PROPERTY(QObject* message READ message)
    Q_PROPERTY(QObject* windows READ windowsObject)
    Q_PROPERTY(QObject* plugins READ pluginsObject)
    Q_PROPERTY(QObject* admin READ adminObject)
    Q_PROPERTY(QObject* layouts READ layoutsObject)
    Q_PROPERTY(QObject* menu READ menuObject)
    Q_PROPERTY(QObject* input READ inputObject)
    Q_PROPERTY(QObject* dealers READ dealersObject)
    Q_PROPERTY(QObject* actions READ actionsObject)
    Q_PROPERTY(QObject* connection READ connectionObject)
    Q_PROPERTY(QObject* current READ currentObject)
    Q_PROPERTY(QObject* ptz READ ptzObject)
    Q_PROPERTY(QObject* archive READ archive)
    Q_DISABLE_COPY(QKov)

public:
    // The application object is kept: the event filter goes onto it. The
    // root itself has no parent; its owner deletes it.
    explicit QKov(QObject* application);
    ~QKov() override;

    // Closes every top-level window of the application; from then on the
    // application counts as closing, for good.
    void closeApplication();
    bool isClosing() const { return m_closing; }
    // The application's log window: top-level, made once core is loaded,
    // null before.
    QWidget* logWindow() const;
    // The floating toolbox: top-level, kept only while connected, null
    // otherwise.
    QWidget* toolboxWindow() const;

    // The PTZ control window; null while no server is connected.
    QPtzControlView* ptzControlView() const { return m_ptzControl; }

    IfTaskScheduler* taskScheduler() override;
    AppLogInterface* appLog() override;
    SettingsManagerInterface* settingsManager() override;
    ActionManagerInterface* actionManager() override;
    AdminManagerInterface* adminManager() override;
    WindowManagerInterface* windowManager() override;
    MainMenuInterface* mainMenu() override;
    IconManagerInterface* iconManager() override;
    MessageCenterInterface* messageCenter() override;
    PluginManagerInterface* pluginManager() override;
    InputDeviceContextInterface* inputDeviceContext() override;
    GridLayoutManagerInterface* gridLayoutManager() override;
    ConnectionManagerInterface* connectionManager() override;
    DealerDataInterface* dealerData() override;
    CurrentItemInterface* currentItem() override;
    PTZManagerInterface* ptzManager() override;
    AudioPlayerInterface* audioPlayer() override;
    ArchiveInterface* archiveInterface() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    IfApp* app() override;
    QKovTaskScheduler* guiThread() override;
    CmdLineInterface* cmdLine() override;
    QSettingsManager* settings() override;
    QConnectionManager* connection() override;
    QWindowManager* windows() override;
    QAdminManager* admin() override;
    QMainMenu* menu() override;
    QViewManager* views() override;
    QActionManager* actions() override;
    QGridLayoutManager* layouts() override;
    QIconManager* icons() override;
    QDealerData* dealers() override;
    QMessageCenter* message() override;
    QPluginManager* plugins() override;
    QInputDeviceContext* input() override;
    QAppLog* log() override;
    QCurrentItem* current() override;
    QPtzManager* ptz() override;
    QAudioPlayer* audio() override;
    virtual QVideoDisplayFactory* video();
    QKovArchive* archive() override;

signals:
    void mouseMoved(QWidget* widget, QMouseEvent* e);
    void mouseDragMoved(QWidget* widget, QDragMoveEvent* e);
    void mousePressed(QWidget* widget, QMouseEvent* e);
    void mouseReleased(QWidget* widget, QMouseEvent* e);

private slots:
    void onConnectionStateChanged(bool connected);
    void showServerWizard();

private:
    // The properties' readers: the managers as QObjects.
    QObject* windowsObject();
    QObject* pluginsObject();
    QObject* adminObject();
    QObject* layoutsObject();
    QObject* menuObject();
    QObject* inputObject();
    QObject* dealersObject();
    QObject* actionsObject();
    QObject* connectionObject();
    QObject* currentObject();
    QObject* ptzObject();

    // The settings folder: the option "settings_path", else the home
    // folder + "/" + the application name + "/gui".
    QString settingsPath() const;
    void addIconSearchPath();
    // Loads and starts core and binds the log to it; false after the
    // critical message.
    bool loadCore();
    void setUp(const QString& settingsPath);
    // The toolbox and PTZ windows go the retired way: a menu, dialog or drag
    // of theirs may be running when the connection changes.
    void retireConnectedWindows(bool ptzControl);

    QObject* m_application;

    // The members, in construction order; destroyed in reverse.
    CoreDllLoader m_coreLoader;
    QAppLog m_log;
    QPluginManager m_plugins;
    StyleSheetManager m_styleSheets;
    LanguageManager m_languages;
    QCmdLine m_cmdLine;
    QSettingsManager m_settings;
    QAdminManager m_admin;
    QConnectionManager m_connection;
    QWindowManager m_windows;
    QViewManager m_views;
    QMainMenu m_menu;
    QActionManager m_actions;
    QGridLayoutManager m_layouts;
    QIconManager m_icons;
    QDealerData m_dealers;
    QMessageCenter m_message;
    QInputDeviceContext m_input;
    QCurrentItem m_current;
    QKovTaskScheduler m_guiThread;
    QVideoDisplayFactory m_video;

    // Made once core is loaded.
    IfApp* m_app = nullptr;
    QKovArchive* m_archive = nullptr;
    QLogView* m_logWindow = nullptr;
    // Made after the archive object, once core is loaded.
    QPtzManager* m_ptz = nullptr;
    // Made after the PTZ manager, deleted first.
    QAudioPlayer* m_audio = nullptr;
    // The control's own scheduler actions, registered first once core is
    // loaded; deleted after core stopped, which destroys every action.
    QSchedulerGuiActions* m_schedulerActions = nullptr;
    // The floating toolbox window, while connected.
    QToolboxView* m_toolbox = nullptr;
    // The PTZ control window, while connected.
    QPtzControlView* m_ptzControl = nullptr;
    // Both windows once let go, until their own loops have returned.
    RetiredViews* m_retiredWindows;
    // The key half of the event filter.
    ShortcutKeyFilter m_keyFilter{this};
    bool m_filtering = false;
    bool m_closing = false;
};
