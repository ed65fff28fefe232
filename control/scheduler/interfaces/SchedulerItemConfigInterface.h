#pragma once

#include <QtPlugin>

class QString;

// What the scheduler page tells an item's configuration dialog before it
// runs it: the task and the item to edit and the core object that serves
// their commands; then loadConfig reads the item's settings into the dialog.
class SchedulerItemConfigInterface
{
public:
    virtual ~SchedulerItemConfigInterface() = default;
    virtual void loadConfig() = 0;
    virtual void setTaskId(const QString& taskId) = 0;
    virtual void setItemId(const QString& itemId) = 0;
    virtual void setObjectId(const QString& objectId) = 0;
};

Q_DECLARE_INTERFACE(SchedulerItemConfigInterface, "com.ordex.Kov.SchedulerItemConfigInterface/1.0")
