#pragma once

#include "IfDeviceManager.h"
#include "QCoreTask.h"
#include "QIfPtr.h"
#include "QNotify.h"

#include <QMap>
#include <QMutex>
#include <QString>

class IfTaskScheduler;
class QDeviceInfo;

// The devices of core by name. Additions and removals are gathered and
// reported at most once a second; each device reports its own changes the
// same way, and the manager's notifier repeats them.
class QDeviceManager final : public IfDeviceManager
{
    Q_DISABLE_COPY(QDeviceManager)

public:
    // Gathered changes are sent this long after the first one.
    static constexpr qint64 NotifyDelayMsecs = 1000;

    // Change flags of the manager's own gathered notifications.
    enum ChangeFlag {
        DeviceRemoved = 4,
        DeviceAdded = 8,
    };

    explicit QDeviceManager(IfTaskScheduler* scheduler);
    ~QDeviceManager();

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    QStringList deviceNames() override;
    void device(const QString& name, IfDeviceInfo** out) override;
    void removeDevice(const QString& name) override;
    bool isConnected(const QString& name) override;
    bool deviceItems(const QString& prefix, QDomNode& parent) override;
    bool deviceTree(const QString& prefix, const QString& kindPrefix, QDomNode& parent, bool configuration,
                    int mask) override;
    bool channelTree(const QString& prefix, const QString& kind, QDomNode& parent, int mask) override;
    IfNotify* changeNotify() override { return &m_changeNotify; }

    // Called by a device, outside its lock: notifies at once.
    void notifyChange(IfDeviceInfo* device, int flags);

    virtual bool _query(const Uuid& id, void** out);

private:
    // Under the lock.
    void gather(int flag);
    void sendChanges();

    bool m_idle = true;
    int m_pending = 0;
    IfTaskScheduler* m_scheduler;
    QNotify m_changeNotify;
    QCoreTask m_notifyTask;
    QMutex m_mutex;
    QMap<QString, QIfPtr<QDeviceInfo>> m_devices;
};
