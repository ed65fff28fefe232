/*
 * Supplies an IfApp whose only non-null service is the task scheduler given to its constructor.
 * Every other accessor returns null, and query reports no interface. Code under test that reaches
 * the scheduler through the application can therefore run without the rest of the runtime.
 */
#pragma once

#include "IfApp.h"

// An application object that offers only a task scheduler: enough for the
// parts that post their work to the core task-scheduler thread.
class StubApp final : public IfApp
{
public:
    // The pointer is stored as given and never released here, so the caller keeps the scheduler
    // alive while this object is used. A null scheduler makes taskScheduler return null like the
    // other accessors.
    explicit StubApp(IfTaskScheduler* scheduler) : m_scheduler(scheduler) {}

    bool query(const Uuid&, void**) override { return false; }
    IfCmdLine* cmdLine() override { return nullptr; }
    IfAppLog* log() override { return nullptr; }
    IfPluginManager* pluginManager() override { return nullptr; }
    IfObjectManager* objectManager() override { return nullptr; }
    IfTaskQueue* threadPoolCpu() override { return nullptr; }
    IfTaskQueue* threadPoolTask() override { return nullptr; }
    IfTaskScheduler* taskScheduler() override { return m_scheduler; }
    IfFrameAllocator* frameAllocator() override { return nullptr; }
    IfConnectionManager* connectionManager() override { return nullptr; }
    IfSettingsManager* settingsManager() override { return nullptr; }
    IfIoManager* ioManager() override { return nullptr; }
    IfDeviceManager* deviceManager() override { return nullptr; }
    IfSchedulerItemFactory* schedulerItemFactory() override { return nullptr; }
    IfNetworkManager* networkManager() override { return nullptr; }
    IfArchive* archive() override { return nullptr; }
    // The scheduler's thread is not reported either, so code that asks the application for it gets
    // null even while the scheduler runs.
    QThread* taskSchedulerThread() override { return nullptr; }
    QThread* networkManagerThread() override { return nullptr; }

private:
    IfTaskScheduler* m_scheduler;
};
