#pragma once

#include <QString>
#include <QtPlugin>

// The control's one current connection as plug-ins and views read it. The
// slot order is binding for plug-ins.
class ConnectionManagerInterface
{
public:
    virtual ~ConnectionManagerInterface() = default;
    // The state is Connected.
    virtual bool isConnected() = 0;
    // 0 Disconnected, 1 Connecting, 2 Connected, 3 Disconnecting.
    virtual int state() = 0;
    // The profile being connected or connected; empty texts and port 0 while
    // disconnected.
    virtual QString connectionId() = 0;
    virtual int connectionPort() = 0;
    virtual QString connectionLogin() = 0;
    virtual QString connectionPassword() = 0;
    virtual QString connectionAddress() = 0;
};

Q_DECLARE_INTERFACE(ConnectionManagerInterface, "com.ordex.Kov.ConnectionManagerInterface/1.0")
