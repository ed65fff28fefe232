#pragma once

#include "IfUnknownDeleteable.h"

#include <QString>

class IfCmdBase;

// An event or a condition of a scheduler task. The class is the same for
// both; only the factory that made it (and the task's list it sits in)
// decides which. Not counted: the task that owns it ends it with destroy().
class IfSchedulerEvent : public IfUnknownDeleteable
{
public:
    static constexpr const Uuid& IID = IID_IfSchedulerEvent;

    // The type name, a dot and a number of at least three digits.
    virtual QString id() = 0;
    // One line for the task's item list; "(item not configured)" while the
    // item has no target object.
    virtual QString description() = 0;
    // Whether the event or condition holds now. An item whose state changes
    // tells its task through IfSchedulerTask::update.
    virtual bool isActive() = 0;
    // Answers the Set or Get command of the item's type and leaves any other
    // command untouched.
    virtual void handleCommand(IfCmdBase* cmd) = 0;

protected:
    ~IfSchedulerEvent() = default;
};
