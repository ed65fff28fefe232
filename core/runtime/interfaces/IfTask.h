#pragma once

#include "IfUnknownObject.h"

// A unit of deferred or cross-thread work.
class IfTask : public IfUnknownObject
{
public:
    static constexpr const Uuid& IID = IID_IfTask;

    virtual void execute() = 0;

protected:
    ~IfTask() = default;
};
