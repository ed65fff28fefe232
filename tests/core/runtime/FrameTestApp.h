#pragma once

#include "IfApp.h"
#include "IfFrame.h"
#include "QMediaFrameAllocator.h"

#include <QString>

#include <memory>

// An application object that offers a frame allocator (or none) and
// nothing else: enough for the objects that allocate status text frames.
class FrameTestApp final : public IfApp
{
public:
    explicit FrameTestApp(bool withAllocator = true)
    {
        if (withAllocator)
            m_allocator = std::make_unique<QMediaFrameAllocator>();
    }

    bool query(const Uuid&, void**) override { return false; }
    IfCmdLine* cmdLine() override { return nullptr; }
    IfAppLog* log() override { return nullptr; }
    IfPluginManager* pluginManager() override { return nullptr; }
    IfObjectManager* objectManager() override { return nullptr; }
    IfTaskQueue* threadPoolCpu() override { return nullptr; }
    IfTaskQueue* threadPoolTask() override { return nullptr; }
    IfTaskScheduler* taskScheduler() override { return nullptr; }
    IfFrameAllocator* frameAllocator() override { return m_allocator.get(); }
    IfConnectionManager* connectionManager() override { return nullptr; }
    IfSettingsManager* settingsManager() override { return nullptr; }
    IfIoManager* ioManager() override { return nullptr; }
    IfDeviceManager* deviceManager() override { return nullptr; }
    IfSchedulerItemFactory* schedulerItemFactory() override { return nullptr; }
    IfNetworkManager* networkManager() override { return nullptr; }
    IfArchive* archive() override { return nullptr; }
    QThread* taskSchedulerThread() override { return nullptr; }
    QThread* networkManagerThread() override { return nullptr; }

    // The text a text frame holds (its UTF-16 code units up to the zero).
    static QString textOf(IfFrame* frame)
    {
        if (!frame)
            return QString();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(frame->data()));
    }

private:
    std::unique_ptr<QMediaFrameAllocator> m_allocator;
};
