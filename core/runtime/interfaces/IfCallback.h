#pragma once

#include "IfUnknownObject.h"

// One subscription's receiver: called by a notifier with its arguments.
class IfCallback : public IfUnknownObject
{
public:
    static constexpr const Uuid& IID = IID_IfCallback;

    virtual void call(int cookie, IfUnknownObject* object, void* data, int value) = 0;
    virtual ~IfCallback() = default;
};
