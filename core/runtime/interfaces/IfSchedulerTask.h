#pragma once

#include <QString>

class IfSchedulerEvent;

// A scheduler task as its items see it: no query, no id of its own.
class IfSchedulerTask
{
public:
    virtual QString id() = 0;
    virtual QString name() = 0;
    // Triggers every action once when the task is enabled and its conditions
    // hold; events are not looked at.
    virtual void trigger(int arg) = 0;
    // An item's active state changed; the task evaluates itself again.
    virtual void update(IfSchedulerEvent* source) = 0;
    virtual ~IfSchedulerTask() = default;
};
