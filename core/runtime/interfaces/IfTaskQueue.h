#pragma once

#include "IfUnknownInterface.h"

class IfTask;

class IfTaskQueue : public IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfTaskQueue;

    // Queues `task` (taking one reference) to run as soon as possible.
    virtual bool post(IfTask* task) = 0;

protected:
    ~IfTaskQueue() = default;
};
