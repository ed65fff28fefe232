#pragma once

#include "IfObjectProxy.h"

#include <QString>

class IfNotify;

// The client side of an alarm input: its active state and the operator's
// acknowledgement of the last activation.
class IfInput : public IfObjectProxy
{
public:
    static constexpr const Uuid& IID = IID_IfInput;

    virtual QString name() = 0;
    virtual bool isActive() = 0;
    virtual IfNotify* activeNotify() = 0;
    virtual bool acknowledged() = 0;
    virtual IfNotify* acknowledgeNotify() = 0;
    // Acknowledges an unacknowledged activation; otherwise nothing.
    virtual void acknowledge() = 0;
    virtual IfNotify* nameNotify() = 0;
    virtual ~IfInput() = default;
};
