#pragma once

#include "IfUnknownObject.h"

class IfNotify;

// The owner's handle on one callback: which notifier it listens to, and the
// call that makes it inert and unsubscribes it.
class IfCallbackProxy : public IfUnknownObject
{
public:
    static constexpr const Uuid& IID = IID_IfCallbackProxy;

    virtual IfNotify* notifier() = 0;
    virtual void disconnect() = 0;

protected:
    ~IfCallbackProxy() = default;
};
