#pragma once

#include "IfUnknownObject.h"

class IfObjectProxyObserver;

// The provider side of an object proxy: a provider attaches to receive what
// clients send to the proxy and publishes data to the proxy's subscribers.
class IfObjectProxyService : public IfUnknownObject
{
public:
    static constexpr const Uuid& IID = IID_IfObjectProxyService;

    // False when `provider` is null or another provider is attached.
    virtual bool attach(IfObjectProxyObserver* provider) = 0;
    // False when no provider is attached.
    virtual bool detach() = 0;
    // Notifies the proxy's data subscribers with `data` as the object; false
    // for null data.
    virtual bool publish(void* data) = 0;

protected:
    ~IfObjectProxyService() = default;
};
