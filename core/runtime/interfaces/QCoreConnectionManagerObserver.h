#pragma once

// Brings core up and down with the connection: called by the connection
// manager in the core task-scheduler thread, after it stored a new
// connection and before it forgets the current one.
class QCoreConnectionManagerObserver
{
public:
    virtual void onConnected() = 0;
    virtual void onDisconnected() = 0;

protected:
    ~QCoreConnectionManagerObserver() = default;
};
