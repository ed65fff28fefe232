#pragma once

#include "IfObjectProxy.h"

#include <QString>

class IfNotify;

// The client side of a relay output. It is switched by sending a message
// to the provider through send; the provider reports the new state.
class IfOutput : public IfObjectProxy
{
public:
    static constexpr const Uuid& IID = IID_IfOutput;

    virtual QString name() = 0;
    virtual bool isActive() = 0;
    virtual IfNotify* activeNotify() = 0;
    virtual IfNotify* nameNotify() = 0;
    virtual ~IfOutput() = default;
};
