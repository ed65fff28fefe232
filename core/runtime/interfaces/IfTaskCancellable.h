#pragma once

#include "IfTask.h"

class IfTaskCancellable : public IfTask
{
public:
    static constexpr const Uuid& IID = IID_IfTaskCancellable;

    // After cancel, execute does nothing and the task touches nothing it refers to.
    virtual void cancel() = 0;
    virtual ~IfTaskCancellable() = default;
};
