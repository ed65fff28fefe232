#pragma once

class IfMsgBase;
class IfObjectManager;
class IfObjectProxyService;
class QString;

// The provider's receiver of what clients send to an object proxy. No
// identifier: it is never asked for.
class IfObjectProxyObserver
{
public:
    // Called by the proxy, from any thread, while it holds its own lock:
    // only queues the message.
    virtual void handle(IfMsgBase* message) = 0;
    virtual ~IfObjectProxyObserver() = default;
    virtual bool attach(IfObjectProxyService* service) = 0;
    // Attaches to the proxy service registered under `name`.
    virtual bool attach(IfObjectManager* manager, const QString& name) = 0;
    virtual bool detach() = 0;
};
