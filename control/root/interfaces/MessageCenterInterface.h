#pragma once

#include <QString>
#include <QtPlugin>

class QAction;

// The alert messages shown to the operator one at a time: any part of the
// control posts here. The slot order is binding for plug-ins; the owner
// deletes the object itself, never through this table.
class MessageCenterInterface
{
public:
    virtual void show(const QString& message) = 0;
    // With the action registered under actionName, when there is one.
    virtual void show(const QString& message, const QString& actionName, bool priority) = 0;
    // The center takes the action over; a priority message goes before every
    // other one.
    virtual void show(const QString& message, QAction* action, bool priority) = 0;
    virtual int messageCount() = 0;

protected:
    ~MessageCenterInterface() = default;
};

Q_DECLARE_INTERFACE(MessageCenterInterface, "com.ordex.Kov.MessageCenterInterface/1.0")
