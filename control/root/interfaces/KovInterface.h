/*
 * Declares the table of pure virtual accessors through which the control's parts and plug-ins
 * reach each service. Every returned type is only forward-declared, so including this header pulls
 * in no service header, and a caller includes the matching header before using what an accessor
 * returns. Most services are offered twice, as their interface table and as their concrete manager
 * class. Q_DECLARE_INTERFACE binds the table to an id string that qobject_cast matches on plug-in
 * objects.
 */
#pragma once

#include <QtPlugin>

// core's side, reached only through its interfaces.
class IfApp;
// Core's own types; only pointers to them pass through this table.
class IfTaskScheduler;

// The control's manager interfaces.
class CmdLineInterface;
class AppLogInterface;
class SettingsManagerInterface;
class ActionManagerInterface;
class AdminManagerInterface;
class WindowManagerInterface;
class MainMenuInterface;
class IconManagerInterface;
class MessageCenterInterface;
class PluginManagerInterface;
class InputDeviceContextInterface;
class GridLayoutManagerInterface;
class ConnectionManagerInterface;
class DealerDataInterface;
class CurrentItemInterface;
class PTZManagerInterface;
class AudioPlayerInterface;
class ArchiveInterface;

// The managers themselves, for signals and the members their interfaces lack.
class QViewManager;
class QKovTaskScheduler;
class QSettingsManager;
class QConnectionManager;
class QWindowManager;
class QAdminManager;
class QMainMenu;
class QActionManager;
class QGridLayoutManager;
class QIconManager;
class QDealerData;
class QMessageCenter;
class QPluginManager;
class QInputDeviceContext;
class QAppLog;
class QCurrentItem;
class QPtzManager;
class QAudioPlayer;
class QKovArchive;

// The root's accessor table: every manager, view and layer of the control,
// and the GUI plug-ins built outside it, reach the application's services
// through it. The slot order is binding for those plug-ins.
class KovInterface
{
public:
    // Virtual, so deleting an implementation through this table runs its own destructor.
    virtual ~KovInterface() = default;

    // Plug-ins call by slot position, so an added accessor goes after the last one, never among
    // these.
    virtual IfApp* app() = 0;
    virtual IfTaskScheduler* taskScheduler() = 0;
    virtual CmdLineInterface* cmdLine() = 0;
    virtual AppLogInterface* appLog() = 0;
    virtual SettingsManagerInterface* settingsManager() = 0;
    virtual ActionManagerInterface* actionManager() = 0;
    virtual QViewManager* views() = 0;
    virtual AdminManagerInterface* adminManager() = 0;
    virtual WindowManagerInterface* windowManager() = 0;
    virtual MainMenuInterface* mainMenu() = 0;
    virtual IconManagerInterface* iconManager() = 0;
    virtual MessageCenterInterface* messageCenter() = 0;
    virtual PluginManagerInterface* pluginManager() = 0;
    virtual InputDeviceContextInterface* inputDeviceContext() = 0;
    virtual GridLayoutManagerInterface* gridLayoutManager() = 0;
    virtual ConnectionManagerInterface* connectionManager() = 0;
    virtual DealerDataInterface* dealerData() = 0;
    virtual CurrentItemInterface* currentItem() = 0;
    virtual PTZManagerInterface* ptzManager() = 0;
    virtual AudioPlayerInterface* audioPlayer() = 0;
    virtual ArchiveInterface* archiveInterface() = 0;

    // Accessors returning the concrete classes; code using them depends on those classes' headers,
    // not only on the interface tables.
    virtual QKovTaskScheduler* guiThread() = 0;
    virtual QSettingsManager* settings() = 0;
    virtual QConnectionManager* connection() = 0;
    virtual QWindowManager* windows() = 0;
    virtual QAdminManager* admin() = 0;
    virtual QMainMenu* menu() = 0;
    virtual QActionManager* actions() = 0;
    virtual QGridLayoutManager* layouts() = 0;
    virtual QIconManager* icons() = 0;
    virtual QDealerData* dealers() = 0;
    virtual QMessageCenter* message() = 0;
    virtual QPluginManager* plugins() = 0;
    virtual QInputDeviceContext* input() = 0;
    virtual QAppLog* log() = 0;
    virtual QCurrentItem* current() = 0;
    virtual QPtzManager* ptz() = 0;
    virtual QAudioPlayer* audio() = 0;
    virtual QKovArchive* archive() = 0;
};

// qobject_cast<KovInterface*> compares this id, so an object declared with another id string fails
// the cast.
Q_DECLARE_INTERFACE(KovInterface, "com.ordex.Kov.KovInterface/1.0")
