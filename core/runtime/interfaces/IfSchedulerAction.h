#pragma once

#include "IfUnknownDeleteable.h"

#include <QString>

class IfCmdBase;

// An action of a scheduler task. Not counted: the task that owns it ends it
// with destroy(). It sees begin and end strictly alternating, begin first.
class IfSchedulerAction : public IfUnknownDeleteable
{
public:
    static constexpr const Uuid& IID = IID_IfSchedulerAction;

    virtual QString id() = 0;
    virtual QString description() = 0;
    // The task became active.
    virtual void begin() = 0;
    // The task stopped being active.
    virtual void end() = 0;
    // A one-shot run passed on by IfSchedulerTask::trigger.
    virtual void trigger(int arg) = 0;
    virtual void handleCommand(IfCmdBase* cmd) = 0;

protected:
    ~IfSchedulerAction() = default;
};
