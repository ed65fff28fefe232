#pragma once

#include "IfTaskQueue.h"

#include <QtGlobal>

class IfTaskScheduler : public IfTaskQueue
{
public:
    static constexpr const Uuid& IID = IID_IfTaskScheduler;

    // Queues `task` to run `delayMs` milliseconds from now (0 or less: at once).
    virtual bool postDelayed(qint64 delayMs, IfTask* task) = 0;

protected:
    ~IfTaskScheduler() = default;
};
