/*
 * Stands in for the application object in scheduler tests, with a temporary directory for settings
 * and logs, a clock that drives the device manager, an object manager with proxy, video, input and
 * output factories, the scheduler item factories and the scheduler itself. FakeDevice plays one
 * device by keeping one Provider per object name; each Provider attaches to that object's proxy
 * service and records preset recalls and output switches in the device. Tests connect, disconnect,
 * send commands through the "scheduler.kov" proxy and step the clock, then read the log and the
 * settings file.
 */
#include "SchedulerHarness.h"

#include "IfCmdBase.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "IfVideoChannelService.h"
#include "IfInputService.h"
#include "IfObjectProxy.h"
#include "IfOutputService.h"
#include "IfOvraMessages.h"
#include "QInput.h"
#include "QObjectFactory.h"
#include "QObjectProxy.h"
#include "QOutput.h"
#include "QOvraMessages.h"
#include "QScheduler.h"
#include "QVideoChannel.h"
#include "QSchedulerBuiltins.h"
#include "QSchedulerWallClock.h"
#include "QueryAnswer.h"

#include <QBitArray>

namespace schedtest {

// The provider end of one output or input of the fake device.
class FakeDevice::Provider final : public IfObjectProxyObserver
{
public:
    Provider(FakeDevice* device, const QString& name) : m_device(device), m_name(name) {}
    // The qualified call runs this class's detach during destruction, so the proxy service is told
    // before the held pointer is released.
    ~Provider() override { Provider::detach(); }

    // Called under the proxy's lock: records and completes, nothing more.
    void handle(IfMsgBase* message) override
    {
        // Recalls are checked first and only recorded; they are not completed here.
        const QIfPtr<IfPtzPresetRecallMsg> recall = QIfPtr<IfPtzPresetRecallMsg>::queryFrom(message);
        if (recall) {
            m_device->recalled.append(qMakePair(m_name, msgBody(recall.get())->position));
            return;
        }
        const QIfPtr<IfSetOutput> command = QIfPtr<IfSetOutput>::queryFrom(message);
        if (!command)
            return;
        m_device->switched.append(qMakePair(m_name, cmdRequest(command.get())->on));
        // Completes the switch as successful so the sender sees it done at once.
        command->complete(true);
    }
    bool attach(IfObjectProxyService* service) override
    {
        // Refuses a null service, a second attach while one is held, and a service that rejects
        // the observer; m_service is set only after the service accepts.
        if (!service || m_service || !service->attach(this))
            return false;
        m_service.reset(service);
        return true;
    }
    bool attach(IfObjectManager* manager, const QString& name) override
    {
        void* out = nullptr;
        if (!manager->queryObject(name, IfObjectProxyService::IID, &out))
            return false;
        QIfPtr<IfObjectProxyService> service;
        service.adopt(static_cast<IfObjectProxyService*>(out));
        return attach(service.get());
    }
    bool detach() override
    {
        if (!m_service)
            return false;
        // The service is detached before the hold on it is dropped.
        m_service->detach();
        m_service.reset();
        return true;
    }

    IfObjectProxyService* service() const { return m_service.get(); }

private:
    FakeDevice* m_device;
    QString m_name;
    QIfPtr<IfObjectProxyService> m_service;
};

FakeDevice::FakeDevice(IfObjectManager* objects, const QString& device)
    : m_objects(objects)
    , m_device(device)
{
}

FakeDevice::~FakeDevice()
{
    // The device owns its providers; deleting each one detaches it from its service.
    qDeleteAll(m_providers);
}

QString FakeDevice::outputName(const QString& device, int index)
{
    // For example, device "cam1" and index 2 give "output.live.0.cam1.2".
    return QStringLiteral("output.live.0.%1.%2").arg(device).arg(index);
}

QString FakeDevice::inputName(const QString& device, int index)
{
    return QStringLiteral("input.live.0.%1.%2").arg(device).arg(index);
}

// Creates and attaches a provider on first use of a name and reuses it afterwards; a failed first
// attach is not retried here, so the provider stays unattached until setAttached or another attach
// succeeds.
FakeDevice::Provider* FakeDevice::provider(const QString& name, const Uuid&)
{
    Provider* found = m_providers.value(name);
    if (!found) {
        found = new Provider(this, name);
        found->attach(m_objects, name);
        m_providers.insert(name, found);
    }
    return found;
}

void FakeDevice::serveOutput(int index)
{
    provider(outputName(index), IfOutputService::IID);
}

void FakeDevice::serveVideo(int index)
{
    provider(videoName(index), IfVideoChannelService::IID);
}

void FakeDevice::setAttached(bool attached)
{
    // The device-level provider is keyed by the device id itself; attaching only when no service
    // is held keeps repeated calls from attaching twice.
    Provider* device = provider(m_device, IfObjectProxyService::IID);
    if (!attached)
        device->detach();
    else if (!device->service())
        device->attach(m_objects, m_device);
}

void FakeDevice::setOutput(int index, bool active)
{
    const QString name = outputName(index);
    // Makes sure a provider exists for the output before the service is queried; if the query
    // fails, nothing changes.
    provider(name, IfOutputService::IID);
    void* out = nullptr;
    if (m_objects->queryObject(name, IfOutputService::IID, &out)) {
        QIfPtr<IfOutputService> service;
        service.adopt(static_cast<IfOutputService*>(out));
        service->setActive(active);
    }
}

void FakeDevice::setInput(int index, bool active)
{
    const QString name = inputName(index);
    provider(name, IfInputService::IID);
    void* out = nullptr;
    if (m_objects->queryObject(name, IfInputService::IID, &out)) {
        QIfPtr<IfInputService> service;
        service.adopt(static_cast<IfInputService*>(out));
        service->setActive(active);
    }
}

QString FakeDevice::videoName(const QString& device, int index)
{
    return QStringLiteral("video.live.0.%1.%2").arg(device).arg(index);
}

void FakeDevice::setMotion(int index, quint32 mask)
{
    // Same pattern as setOutput, for the video channel of this device.
    const QString name = videoName(m_device, index);
    provider(name, IfVideoChannelService::IID);
    void* out = nullptr;
    if (m_objects->queryObject(name, IfVideoChannelService::IID, &out)) {
        QIfPtr<IfVideoChannelService> service;
        service.adopt(static_cast<IfVideoChannelService*>(out));
        service->setMotion(int(mask));
    }
}

void FakeDevice::setSignal(int index, bool signal)
{
    const QString name = videoName(m_device, index);
    provider(name, IfVideoChannelService::IID);
    void* out = nullptr;
    if (m_objects->queryObject(name, IfVideoChannelService::IID, &out)) {
        QIfPtr<IfVideoChannelService> service;
        service.adopt(static_cast<IfVideoChannelService*>(out));
        service->setSignal(signal);
    }
}

void FakeDevice::setVideoName(int index, const QString& name)
{
    const QString object = videoName(index);
    provider(object, IfVideoChannelService::IID);
    void* out = nullptr;
    if (m_objects->queryObject(object, IfVideoChannelService::IID, &out)) {
        QIfPtr<IfVideoChannelService> service;
        service.adopt(static_cast<IfVideoChannelService*>(out));
        service->setName(name);
    }
}

void FakeDevice::setConnected(IfDeviceManager* devices, bool connected, int outputs, int inputs)
{
    IfDeviceInfo* out = nullptr;
    devices->device(m_device, &out);
    // An unknown device yields no info, and the call does nothing.
    if (!out)
        return;
    QIfPtr<IfDeviceInfo> info;
    info.adopt(out);
    info->setText(m_device);
    // Marks every channel from 0 up to outputs-1 as present; for example, 3 outputs give the bits
    // 111.
    info->setKindChannels(QStringLiteral("output"), QBitArray(outputs, true), 1);
    info->setKindChannels(QStringLiteral("input"), QBitArray(inputs, true), 1);
    info->setConnected(connected);
}

SchedulerHarness::SchedulerHarness()
    : m_log(false, m_dir.path() + QStringLiteral("/logs"), m_dir.path())
    , m_itemFactory(this)
{
    m_settings.setBasePath(m_dir.path());
    m_settings.setProfile(QStringLiteral("test"));
    m_devices = std::make_unique<QDeviceManager>(&m_clock);
    const auto file = [this](const char* word, IfObjectFactory* factory) {
        QIfPtr<IfObjectFactory> held(factory);
        m_objects.registerObject(QString::fromLatin1(word), held.get());
    };
    file("object", new QObjectFactory<QObjectProxy>(this));
    file("video", new QObjectFactory<QVideoChannel>(this));
    file("input", new QObjectFactory<QInput>(this));
    file("output", new QObjectFactory<QOutput>(this));
    file("scheduler", new QObjectFactory<QObjectProxy>(this));
    file("ovra", new QObjectFactory<QObjectProxy>(this));
    // The builtin item factories are registered before the object manager is initialised and
    // before the scheduler is built.
    QSchedulerBuiltins::registerFactories(this, &m_itemFactory);
    m_objects.init();
    // The scheduler is created only after the object manager has been initialised.
    m_scheduler = std::make_unique<QScheduler>(this);
    registerOvraMessages(&m_io);
    m_io.close();
    m_objects.start();
}

SchedulerHarness::~SchedulerHarness()
{
    // Clears the wall clock source first, because its function captures this harness and must not
    // be called after it is gone.
    QSchedulerWallClock::setSource({});
    // The scheduler goes before the object manager stops and the clock is dropped, so it is not
    // left running on stopped objects.
    m_scheduler.reset();
    m_objects.stop();
    m_clock.drop();
    m_io.deleteAllocators();
    m_objects.clear();
}

bool SchedulerHarness::query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfApp::IID || id == IfUnknownInterface::IID)
        return QueryAnswer::give<IfApp>(out, this);
    return QueryAnswer::refuse(out);
}

void SchedulerHarness::connect()
{
    // The item factory is told about the connection before tasks load; disconnect unloads tasks
    // first and then tells the factory, the reverse order.
    m_itemFactory.onConnected();
    if (m_scheduler)
        m_scheduler->loadTasks();
}

void SchedulerHarness::disconnect()
{
    if (m_scheduler)
        m_scheduler->unloadTasks();
    m_itemFactory.onDisconnected();
}

void SchedulerHarness::stopScheduler()
{
    // Leaves m_scheduler null, which connect and disconnect check for.
    m_scheduler.reset();
}

int SchedulerHarness::run(IfMsgBase* command)
{
    const QIfPtr<IfCmdBase> cmd = QIfPtr<IfCmdBase>::queryFrom(command);
    void* out = nullptr;
    // Returns -1 when the message is not a command or the scheduler proxy object cannot be found.
    if (!cmd || !m_objects.queryObject(QStringLiteral("scheduler.kov"), IfObjectProxy::IID, &out))
        return -1;
    QIfPtr<IfObjectProxy> proxy;
    proxy.adopt(static_cast<IfObjectProxy*>(out));
    proxy->send(command);
    // Everything that is due now runs; the handlers complete at once.
    for (int turn = 0; turn < 100 && !cmd->isDone(); ++turn)
        m_clock.advance(0);
    return cmd->state();
}

void SchedulerHarness::setWallClock(const QDateTime& start)
{
    // For example, a start of 1,000,000 ms since the epoch with the clock at 500 gives an offset
    // of 999,500, so the clock at 1,500 reads as 1,001,000.
    const qint64 offset = start.toMSecsSinceEpoch() - m_clock.now();
    QSchedulerWallClock::setSource([this, offset] { return offset + m_clock.now(); });
}

QStringList SchedulerHarness::logLines()
{
    QStringList lines;
    // Reads the log from its first line.
    m_log.lines(&lines, 0);
    return lines;
}

QString SchedulerHarness::settingsFile() const
{
    // The path depends on the base path and the "test" profile set in the constructor.
    return m_dir.path() + QStringLiteral("/core/global/test/Scheduler.ini");
}

} // namespace schedtest
