#pragma once

class IfNetworkPlugin;

// Registers network plug-ins while the network thread is not running.
class IfNetworkManager
{
public:
    virtual void addPlugin(IfNetworkPlugin* plugin) = 0;
    virtual void removePlugin(IfNetworkPlugin* plugin) = 0;

protected:
    ~IfNetworkManager() = default;
};
