#pragma once

#include "IfUnknownInterface.h"

#include <QStringList>

class IfDeviceInfo;
class IfNotify;
class QDomNode;
class QString;

// The registry of devices. Not counted; the application object owns it.
//
// Its notifier reports, with the change flags as data (see NotifyData.h):
// 1 a device's connected state was set (at once, object: the device); 4 a
// device was removed and 8 one was added (gathered, at most once a second,
// no object); 16 and 32 a device's own changes (after the device's own
// notifier, object: the device).
class IfDeviceManager : public IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfDeviceManager;

    // The connected devices, sorted by name.
    virtual QStringList deviceNames() = 0;
    // The device of that name, created when missing; *out receives one
    // reference. An empty name writes nothing.
    virtual void device(const QString& name, IfDeviceInfo** out) = 0;
    virtual void removeDevice(const QString& name) = 0;
    virtual bool isConnected(const QString& name) = 0;
    // Item XML under `parent` for the connected devices whose names start
    // with `prefix`; false for a null parent.
    virtual bool deviceItems(const QString& prefix, QDomNode& parent) = 0;
    virtual bool deviceTree(const QString& prefix, const QString& kindPrefix, QDomNode& parent, bool configuration,
                            int mask) = 0;
    virtual bool channelTree(const QString& prefix, const QString& kind, QDomNode& parent, int mask) = 0;
    virtual IfNotify* changeNotify() = 0;

protected:
    ~IfDeviceManager() = default;
};
