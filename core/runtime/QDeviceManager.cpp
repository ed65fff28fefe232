/*
 * Keeps the devices by name, creates each on first request, hands callers counted references and
 * builds DOM lists and trees of the connected ones. Adding and removing devices is batched: gather
 * ORs a flag and starts the delayed notify task once, and sendChanges reports the collected flags
 * with a null device. Per-device changes arrive through notifyChange and go out at once with that
 * device. The manager's mutex is held while it calls into devices that take their own, so a device
 * must not call the manager while holding its lock.
 */
#include "QDeviceManager.h"

#include "CoreDomDocument.h"
#include "NotifyData.h"
#include "QDeviceInfo.h"
#include "QueryAnswer.h"

#include <QDomDocument>
#include <QDomElement>

QDeviceManager::QDeviceManager(IfTaskScheduler* scheduler)
    : m_scheduler(scheduler)
    , m_notifyTask(scheduler)
{
}

QDeviceManager::~QDeviceManager()
{
    // A pending notification goes with the manager.
    m_notifyTask.stop();
}

bool QDeviceManager::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownInterface::IID || id == IfDeviceManager::IID)
        return QueryAnswer::give<IfDeviceManager>(out, this);
    return QueryAnswer::refuse(out);
}

// Called under the lock; later additions and removals within the delay join the same notification.
void QDeviceManager::gather(int flag)
{
    m_pending |= flag;
    if (!m_idle)
        return;
    m_idle = false;
    m_notifyTask.setMethod(this, &QDeviceManager::sendChanges);
    m_notifyTask.start(NotifyDelayMsecs);
}

void QDeviceManager::sendChanges()
{
    int flags;
    {
        QMutexLocker lock(&m_mutex);
        // Reset under the lock, sent outside it, so listeners may call back into the manager.
        flags = m_pending;
        m_pending = 0;
        m_idle = true;
    }
    m_changeNotify.notify(nullptr, NotifyData::fromInt(flags), 0);
}

void QDeviceManager::notifyChange(IfDeviceInfo* device, int flags)
{
    // Takes no lock, so devices can call it from their own notification path.
    m_changeNotify.notify(device, NotifyData::fromInt(flags), 0);
}

QStringList QDeviceManager::deviceNames()
{
    QMutexLocker lock(&m_mutex);
    QStringList names;
    for (auto it = m_devices.constBegin(); it != m_devices.constEnd(); ++it) {
        // Disconnected devices stay in the map but are not listed.
        if (it.value()->isConnected())
            names.append(it.key());
    }
    return names;
}

void QDeviceManager::device(const QString& name, IfDeviceInfo** out)
{
    // An empty name or null out leaves out untouched and creates nothing.
    if (name.isEmpty() || !out)
        return;
    QMutexLocker lock(&m_mutex);
    auto it = m_devices.find(name);
    if (it == m_devices.end()) {
        // The map keeps one reference; the incRef below adds the caller's.
        it = m_devices.insert(name, QIfPtr<QDeviceInfo>(new QDeviceInfo(this, m_scheduler, name)));
        gather(DeviceAdded);
    }
    QDeviceInfo* device = it.value().get();
    device->incRef();
    *out = device;
}

void QDeviceManager::removeDevice(const QString& name)
{
    // The map's reference goes after the lock: it may be the last one.
    QIfPtr<QDeviceInfo> removed;
    QMutexLocker lock(&m_mutex);
    const auto it = m_devices.find(name);
    if (it == m_devices.end())
        return;
    // Moving the reference out lets it drop after the unlock, while other holders may keep the
    // device alive.
    removed = std::move(it.value());
    m_devices.erase(it);
    gather(DeviceRemoved);
    lock.unlock();
}

bool QDeviceManager::isConnected(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_devices.constFind(name);
    return it != m_devices.constEnd() && it.value()->isConnected();
}

bool QDeviceManager::deviceItems(const QString& prefix, QDomNode& parent)
{
    if (parent.isNull())
        return false;
    QDomDocument document = coreDocumentOf(parent);
    QMutexLocker lock(&m_mutex);
    for (auto it = m_devices.constBegin(); it != m_devices.constEnd(); ++it) {
        QDeviceInfo* device = it.value().get();
        // Only connected devices whose names start with the prefix appear.
        if (!it.key().startsWith(prefix) || !device->isConnected())
            continue;
        QDomElement item = document.createElement(QStringLiteral("item"));
        item.setAttribute(QStringLiteral("object"), it.key());
        item.setAttribute(QStringLiteral("text"), device->text());
        item.setAttribute(QStringLiteral("icon"), it.key());
        parent.appendChild(item);
    }
    return true;
}

bool QDeviceManager::deviceTree(const QString& prefix, const QString& kindPrefix, QDomNode& parent,
                                bool configuration, int mask)
{
    if (parent.isNull())
        return false;
    QDomDocument document = coreDocumentOf(parent);
    QMutexLocker lock(&m_mutex);
    for (auto it = m_devices.constBegin(); it != m_devices.constEnd(); ++it) {
        QDeviceInfo* device = it.value().get();
        if (!it.key().startsWith(prefix) || !device->isConnected())
            continue;
        QDomElement item = document.createElement(QStringLiteral("item"));
        item.setAttribute(QStringLiteral("text"), device->text());
        item.setAttribute(QStringLiteral("icon"), it.key());
        // The device item is appended even when no kind fits, unlike channelTree.
        device->treeItems(kindPrefix, item, configuration, mask);
        parent.appendChild(item);
    }
    return true;
}

bool QDeviceManager::channelTree(const QString& prefix, const QString& kind, QDomNode& parent, int mask)
{
    if (parent.isNull())
        return false;
    QDomDocument document = coreDocumentOf(parent);
    QMutexLocker lock(&m_mutex);
    for (auto it = m_devices.constBegin(); it != m_devices.constEnd(); ++it) {
        QDeviceInfo* device = it.value().get();
        if (!it.key().startsWith(prefix) || !device->isConnected())
            continue;
        QDomElement item = document.createElement(QStringLiteral("item"));
        item.setAttribute(QStringLiteral("text"), device->text());
        item.setAttribute(QStringLiteral("icon"), it.key());
        device->channelItems(kind, item, mask);
        // Devices without a matching channel are left out.
        if (item.hasChildNodes())
            parent.appendChild(item);
    }
    return true;
}
