#pragma once

#include "IfObjectProxy.h"
#include "IfSchedulerItemCommands.h"
#include "QSchedulerAbsenceEvent.h"

struct QSchedulerNoDeviceEventTraits
{
    using Watched = IfObjectProxy;
    using SetIf = IfSetNoDeviceEvent;
    using GetIf = IfGetNoDeviceEvent;
    static QString key() { return QStringLiteral("deviceId"); }
    static bool present(IfObjectProxy* device) { return device->isAttached(); }
    static IfNotify* notifier(IfObjectProxy* device) { return device->stateNotify(); }
    static QString target(const QSetNoDeviceEventReq& request) { return request.device; }
    // The device's name is the name of its core object. It is not looked
    // up in the device manager, which would add an empty device for a name
    // it does not know, and every device list would be rebuilt for it.
    static QString describe(IfObjectProxy*, const QString& name, qint64 seconds)
    {
        return QSchedulerItems::tr("%1 has not been connected for %2 sec.").arg(name).arg(seconds);
    }
    static void answer(IfApp* app, QGetNoDeviceEventRes& response, const QString& name, int seconds)
    {
        response.devices = QSchedulerItems::deviceList(app);
        response.device = name;
        response.activationTime = seconds;
    }
};

// The device has not been connected for at least the activation time: its
// core object has had no provider attached.
class QSchedulerNoDeviceEvent final : public QSchedulerAbsenceEvent<QSchedulerNoDeviceEventTraits>
{
public:
    using QSchedulerAbsenceEvent<QSchedulerNoDeviceEventTraits>::QSchedulerAbsenceEvent;
};
