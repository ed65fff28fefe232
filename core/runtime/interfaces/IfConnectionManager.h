#pragma once

#include "IfUnknownInterface.h"

#include <QString>

class IfNotify;

// Whether core is connected to a server profile, and which one. Connect and
// disconnect run in the core task-scheduler thread while the caller waits;
// never call them from that thread. Counted, with its own incRef and decRef
// at the end of its slot order; the application object lends it without a
// reference.
class IfConnectionManager : public IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfConnectionManager;

    // False while connected.
    virtual bool connect(const QString& id, const QString& login, const QString& password) = 0;
    virtual QString login() = 0;
    virtual QString password() = 0;
    // False while not connected.
    virtual bool disconnect() = 0;
    virtual bool isConnected() = 0;
    // Empty while not connected.
    virtual QString connectionId() = 0;
    // 0 not connected, 1 connected.
    virtual int state() = 0;
    // After every completed connect and disconnect.
    virtual IfNotify* changeNotify() = 0;
    // After a connect.
    virtual IfNotify* connectedNotify() = 0;
    // At the start of a disconnect, while still connected.
    virtual IfNotify* disconnectingNotify() = 0;
    virtual ~IfConnectionManager() = default;
    virtual int incRef() = 0;
    virtual int decRef() = 0;
};
