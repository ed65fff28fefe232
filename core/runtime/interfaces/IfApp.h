#pragma once

#include "IfUnknownInterface.h"

class IfCmdLine;
class IfAppLog;
class IfPluginManager;
class IfObjectManager;
class IfTaskQueue;
class IfTaskScheduler;
class IfFrameAllocator;
class IfConnectionManager;
class IfSettingsManager;
class IfIoManager;
class IfDeviceManager;
class IfSchedulerItemFactory;
class IfNetworkManager;
class IfArchive;
class QThread;

// The accessor table of the core application object. No accessor adds a
// reference; the pointers stay valid while the application object lives.
class IfApp : public IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfApp;

    virtual IfCmdLine* cmdLine() = 0;
    virtual IfAppLog* log() = 0;
    virtual IfPluginManager* pluginManager() = 0;
    virtual IfObjectManager* objectManager() = 0;
    virtual IfTaskQueue* threadPoolCpu() = 0;
    virtual IfTaskQueue* threadPoolTask() = 0;
    virtual IfTaskScheduler* taskScheduler() = 0;
    virtual IfFrameAllocator* frameAllocator() = 0;
    virtual IfConnectionManager* connectionManager() = 0;
    virtual IfSettingsManager* settingsManager() = 0;
    virtual IfIoManager* ioManager() = 0;
    virtual IfDeviceManager* deviceManager() = 0;
    virtual IfSchedulerItemFactory* schedulerItemFactory() = 0;
    virtual IfNetworkManager* networkManager() = 0;
    virtual IfArchive* archive() = 0;
    // The thread objects of the core task scheduler and of the network manager.
    virtual QThread* taskSchedulerThread() = 0;
    virtual QThread* networkManagerThread() = 0;

protected:
    ~IfApp() = default;
};
