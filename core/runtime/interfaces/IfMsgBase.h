#pragma once

#include "IfUnknownObject.h"

// The base of every message and command. A message or command object is
// counted: the object deletes itself, with its records, on the last decRef.
// Object proxies find a message's handler by its iid, drop messages that are
// no longer pending and cancel those nobody handles.
class IfMsgBase : public IfUnknownObject
{
public:
    static constexpr const Uuid& IID = IID_IfMsgBase;

    // The object's own interface identifier (its concrete If... interface).
    virtual const Uuid* iid() = 0;
    // The registration name ("GetSchedulerTasks"); null when the class has none.
    virtual const char* name() = 0;
    virtual bool isCommand() = 0;
    // Always true for a one-way message; true for a command until it is done.
    virtual bool isPending() = 0;
    // Cancels a pending command; does nothing to a one-way message.
    virtual void cancel() = 0;

protected:
    ~IfMsgBase() = default;
};
