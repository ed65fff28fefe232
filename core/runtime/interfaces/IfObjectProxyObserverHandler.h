#pragma once

class IfMsgBase;

// Serves the messages of one interface that reach a provider. No identifier.
class IfObjectProxyObserverHandler
{
public:
    virtual ~IfObjectProxyObserverHandler() = default;
    // `source` is the value the provider's observer was built with.
    virtual void handle(int source, IfMsgBase* message) = 0;
};
