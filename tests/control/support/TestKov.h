/*
 * Gives tests a KovInterface root that owns none of the managers it answers with. A test fills the
 * pointers it needs in `parts`, and every accessor returns its field as it stands, so unset ones
 * give null. The log accessor is the one exception: it falls back to a member log. Fields can be
 * changed at any time, and the next call sees the change. The class has no destructor of its own,
 * so the managers must outlive every use of the root.
 */
#pragma once

#include "KovInterface.h"
#include "TestAppLog.h"

// A root for tests: it answers with the managers a test hands it and null for
// the rest. Interface and object accessors are separate fields, since a test
// holding a concrete manager knows both pointers and the table cannot convert
// between incomplete types. The application log records its lines unless a
// test hands it another one.
class TestKov : public KovInterface
{
public:
    // Two halves: the abstract interfaces first, then the concrete objects. Setting a field in one
    // half does not fill its match in the other, so code that asks for both needs both set.
    struct Parts
    {
        IfApp* app = nullptr;
        IfTaskScheduler* taskScheduler = nullptr;
        CmdLineInterface* cmdLine = nullptr;
        // Leave null to have appLog() answer with testLog, which lives as long as the TestKov.
        AppLogInterface* appLog = nullptr;
        SettingsManagerInterface* settingsManager = nullptr;
        ActionManagerInterface* actionManager = nullptr;
        QViewManager* views = nullptr;
        AdminManagerInterface* adminManager = nullptr;
        WindowManagerInterface* windowManager = nullptr;
        MainMenuInterface* mainMenu = nullptr;
        IconManagerInterface* iconManager = nullptr;
        MessageCenterInterface* messageCenter = nullptr;
        PluginManagerInterface* pluginManager = nullptr;
        InputDeviceContextInterface* inputDeviceContext = nullptr;
        GridLayoutManagerInterface* gridLayoutManager = nullptr;
        ConnectionManagerInterface* connectionManager = nullptr;
        DealerDataInterface* dealerData = nullptr;
        CurrentItemInterface* currentItem = nullptr;
        PTZManagerInterface* ptzManager = nullptr;
        AudioPlayerInterface* audioPlayer = nullptr;
        ArchiveInterface* archiveInterface = nullptr;

        // Concrete objects, answered by the accessors from guiThread() onwards. None of them is
        // derived from the interface fields above.
        QKovTaskScheduler* guiThread = nullptr;
        QSettingsManager* settings = nullptr;
        QConnectionManager* connection = nullptr;
        QWindowManager* windows = nullptr;
        QAdminManager* admin = nullptr;
        QMainMenu* menu = nullptr;
        QActionManager* actions = nullptr;
        QGridLayoutManager* layouts = nullptr;
        QIconManager* icons = nullptr;
        QDealerData* dealers = nullptr;
        QMessageCenter* message = nullptr;
        QPluginManager* plugins = nullptr;
        QInputDeviceContext* input = nullptr;
        QAppLog* log = nullptr;
        QCurrentItem* current = nullptr;
        QPtzManager* ptz = nullptr;
        QAudioPlayer* audio = nullptr;
        QKovArchive* archive = nullptr;
    };

    // Public so a test can assign fields directly, for example `kov.parts.settings =
    // &mySettings;`. It can also reset a field to null to simulate a missing manager.
    Parts parts;

    // The recording log, answered by appLog() unless parts.appLog is set.
    TestAppLog testLog;

    // Each accessor is a plain read of its field, with no check and no fallback, except appLog().
    IfApp* app() override { return parts.app; }
    IfTaskScheduler* taskScheduler() override { return parts.taskScheduler; }
    CmdLineInterface* cmdLine() override { return parts.cmdLine; }
    // Chosen on every call, so setting parts.appLog later redirects later lines, and clearing it
    // returns to testLog.
    AppLogInterface* appLog() override { return parts.appLog ? parts.appLog : &testLog; }
    SettingsManagerInterface* settingsManager() override { return parts.settingsManager; }
    ActionManagerInterface* actionManager() override { return parts.actionManager; }
    QViewManager* views() override { return parts.views; }
    AdminManagerInterface* adminManager() override { return parts.adminManager; }
    WindowManagerInterface* windowManager() override { return parts.windowManager; }
    MainMenuInterface* mainMenu() override { return parts.mainMenu; }
    IconManagerInterface* iconManager() override { return parts.iconManager; }
    MessageCenterInterface* messageCenter() override { return parts.messageCenter; }
    PluginManagerInterface* pluginManager() override { return parts.pluginManager; }
    InputDeviceContextInterface* inputDeviceContext() override { return parts.inputDeviceContext; }
    GridLayoutManagerInterface* gridLayoutManager() override { return parts.gridLayoutManager; }
    ConnectionManagerInterface* connectionManager() override { return parts.connectionManager; }
    DealerDataInterface* dealerData() override { return parts.dealerData; }
    CurrentItemInterface* currentItem() override { return parts.currentItem; }
    PTZManagerInterface* ptzManager() override { return parts.ptzManager; }
    AudioPlayerInterface* audioPlayer() override { return parts.audioPlayer; }
    ArchiveInterface* archiveInterface() override { return parts.archiveInterface; }

    // Same pattern for the concrete objects. A test holding a concrete manager sets this pointer
    // as well as the interface one.
    QKovTaskScheduler* guiThread() override { return parts.guiThread; }
    QSettingsManager* settings() override { return parts.settings; }
    QConnectionManager* connection() override { return parts.connection; }
    QWindowManager* windows() override { return parts.windows; }
    QAdminManager* admin() override { return parts.admin; }
    QMainMenu* menu() override { return parts.menu; }
    QActionManager* actions() override { return parts.actions; }
    QGridLayoutManager* layouts() override { return parts.layouts; }
    QIconManager* icons() override { return parts.icons; }
    QDealerData* dealers() override { return parts.dealers; }
    QMessageCenter* message() override { return parts.message; }
    QPluginManager* plugins() override { return parts.plugins; }
    QInputDeviceContext* input() override { return parts.input; }
    QAppLog* log() override { return parts.log; }
    QCurrentItem* current() override { return parts.current; }
    QPtzManager* ptz() override { return parts.ptz; }
    QAudioPlayer* audio() override { return parts.audio; }
    // As with every other field, null unless the test handed an archive in.
    QKovArchive* archive() override { return parts.archive; }
};
