#pragma once

// The core side of the scheduler as the tests drive it: a core application
// object with the real object manager, IO manager, settings over a
// temporary folder, device manager, scheduler item factory and scheduler
// service, on a task scheduler whose clock only the test moves; a fake
// device whose outputs and inputs the test switches and which records the
// "SetOutput" commands it is sent; and a helper that sends a command to
// "scheduler.kov" and runs the scheduler until the command is done.

#include "../runtime/ManualTaskScheduler.h"
#include "IfApp.h"
#include "IfMsgBase.h"
#include "IfObjectProxyObserver.h"
#include "QCoreLog.h"
#include "QCoreObjectManager.h"
#include "QCoreSettingsManager.h"
#include "QDeviceManager.h"
#include "QIfPtr.h"
#include "QIoManager.h"
#include "QSchedulerItemFactory.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class IfDeviceManager;
class QScheduler;

namespace schedtest {

// The provider of the outputs, inputs, video channels and the device object
// of one fake device. Every "SetOutput" sent to one of its outputs is
// recorded as (output, on) and succeeds; the output's state changes only
// when the test reports it. Every "PtzPresetRecallMsg" sent to one of its
// video channels is recorded as (channel, preset).
class FakeDevice final
{
public:
    FakeDevice(IfObjectManager* objects, const QString& device);
    ~FakeDevice();
    FakeDevice(const FakeDevice&) = delete;
    FakeDevice& operator=(const FakeDevice&) = delete;

    static QString outputName(const QString& device, int index);
    static QString inputName(const QString& device, int index);
    QString outputName(int index) const { return outputName(m_device, index); }
    QString inputName(int index) const { return inputName(m_device, index); }

    // Attaches as provider of the output or input (once) and reports a
    // state to its clients.
    void setOutput(int index, bool active);
    void setInput(int index, bool active);
    // Attaches as provider without reporting anything.
    void serveOutput(int index);
    void serveVideo(int index);
    // Attaches as provider of the device's own object (named as the
    // device) or detaches from it.
    void setAttached(bool attached);
    // Reports the motion mask or the signal state of video channel `index`.
    void setMotion(int index, quint32 mask);
    void setSignal(int index, bool signal);
    // Gives video channel `index` its display name.
    void setVideoName(int index, const QString& name);
    // Connects or disconnects the device's record in the device manager,
    // with `outputs` outputs and `inputs` inputs in its first channel set.
    void setConnected(IfDeviceManager* devices, bool connected, int outputs = 0, int inputs = 0);
    static QString videoName(const QString& device, int index);
    QString videoName(int index) const { return videoName(m_device, index); }

    // The "SetOutput" commands received, in order.
    QList<QPair<QString, bool>> switched;
    // The "PtzPresetRecallMsg" messages received, in order.
    QList<QPair<QString, int>> recalled;

private:
    class Provider;
    Provider* provider(const QString& name, const Uuid& serviceId);

    IfObjectManager* m_objects;
    QString m_device;
    QMap<QString, Provider*> m_providers;
};

class SchedulerHarness final : public IfApp
{
public:
    // The settings live in a new temporary folder under the profile "test".
    SchedulerHarness();
    ~SchedulerHarness();
    SchedulerHarness(const SchedulerHarness&) = delete;
    SchedulerHarness& operator=(const SchedulerHarness&) = delete;

    // The connection sequences of the application object.
    void connect();
    void disconnect();
    // Deletes the service (core stop), with or without a connection down.
    void stopScheduler();

    // Sends the command to "scheduler.kov" and runs what falls due now
    // until it is done; its final state.
    int run(IfMsgBase* command);
    // A new command by registration name, with one reference.
    template <class IfX>
    QIfPtr<IfX> make(const char* name)
    {
        void* out = nullptr;
        QIfPtr<IfMsgBase> message;
        if (m_io.allocate(name, &out))
            message.adopt(static_cast<IfMsgBase*>(out));
        return QIfPtr<IfX>::queryFrom(message.get());
    }

    // Moves the virtual clock on, running what falls due.
    void advance(qint64 ms) { m_clock.advance(ms); }
    // Makes the scheduler's wall clock read `start` now and move on with
    // the virtual clock, until the harness goes.
    void setWallClock(const QDateTime& start);

    // The lines logged so far.
    QStringList logLines();

    // The scheduler's settings file and its content.
    QString settingsFile() const;
    QScheduler* scheduler() { return m_scheduler.get(); }
    QSchedulerItemFactory& itemFactory() { return m_itemFactory; }
    ManualTaskScheduler& clock() { return m_clock; }

    // IfApp
    bool query(const Uuid& id, void** out) override;
    IfCmdLine* cmdLine() override { return nullptr; }
    IfAppLog* log() override { return &m_log; }
    IfPluginManager* pluginManager() override { return nullptr; }
    IfObjectManager* objectManager() override { return &m_objects; }
    IfTaskQueue* threadPoolCpu() override { return nullptr; }
    IfTaskQueue* threadPoolTask() override { return nullptr; }
    IfTaskScheduler* taskScheduler() override { return &m_clock; }
    IfFrameAllocator* frameAllocator() override { return nullptr; }
    IfConnectionManager* connectionManager() override { return nullptr; }
    IfSettingsManager* settingsManager() override { return &m_settings; }
    IfIoManager* ioManager() override { return &m_io; }
    IfDeviceManager* deviceManager() override { return m_devices.get(); }
    IfSchedulerItemFactory* schedulerItemFactory() override { return &m_itemFactory; }
    IfNetworkManager* networkManager() override { return nullptr; }
    IfArchive* archive() override { return nullptr; }
    QThread* taskSchedulerThread() override { return nullptr; }
    QThread* networkManagerThread() override { return nullptr; }

private:
    QTemporaryDir m_dir;
    QCoreLog m_log;
    ManualTaskScheduler m_clock;
    QCoreObjectManager m_objects;
    QCoreSettingsManager m_settings;
    QIoManager m_io;
    std::unique_ptr<QDeviceManager> m_devices;
    QSchedulerItemFactory m_itemFactory;
    std::unique_ptr<QScheduler> m_scheduler;
};

} // namespace schedtest
