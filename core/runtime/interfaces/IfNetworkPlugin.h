#pragma once

class IfTaskScheduler;
class IfMsgSocketFactory;
class IfMsgServerFactory;

// The part of a plug-in that talks to servers. Every slot is called on the
// network thread, one at a time, as are the plug-in's tasks and socket callbacks.
class IfNetworkPlugin
{
public:
    // The name used in log lines.
    virtual const char* name() = 0;
    // The network thread has started; the plug-in keeps what it needs.
    virtual void init(IfTaskScheduler* scheduler, IfMsgSocketFactory* sockets, IfMsgServerFactory* servers) = 0;
    // The core connection has come up.
    virtual void connect() = 0;
    // The core connection goes down: close the sockets, stop the timers.
    virtual void disconnect() = 0;
    // The network thread's event loop has ended: free what init built.
    virtual void exit() = 0;

protected:
    ~IfNetworkPlugin() = default;
};
