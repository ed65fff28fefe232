#pragma once

#include "IfUnknownObject.h"

class IfMsgBase;
class IfNotify;

// The client side of a named object whose work a provider does: clients
// send it messages and commands while a provider is attached. The channel
// interfaces derive from it.
class IfObjectProxy : public IfUnknownObject
{
public:
    static constexpr const Uuid& IID = IID_IfObjectProxy;

    virtual bool isAttached() = 0;
    // Notified, without arguments, whenever a provider attaches or detaches.
    virtual IfNotify* stateNotify() = 0;
    // Hands `message` to the provider, which serves it on its own thread;
    // with no provider attached a command is cancelled at once. The caller
    // keeps its own reference.
    virtual void send(IfMsgBase* message) = 0;
    virtual ~IfObjectProxy() = default;
    // Notified with what the provider publishes, as the object argument.
    virtual IfNotify* dataNotify() = 0;
};
