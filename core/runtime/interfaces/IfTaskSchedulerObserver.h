#pragma once

// Told by a task-scheduler thread, in that thread, before its first task and
// after its last one.
class IfTaskSchedulerObserver
{
public:
    virtual void onStarted() = 0;
    virtual void onStopped() = 0;

protected:
    ~IfTaskSchedulerObserver() = default;
};
