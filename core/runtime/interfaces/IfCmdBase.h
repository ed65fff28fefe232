#pragma once

#include "IfMsgBase.h"

class IfNotify;

// The state of a command: pending, then exactly once succeeded, failed or
// cancelled. Leaving pending fires the completion notifier once, on the
// thread that completed or cancelled the command.
class IfCmdBase : public IfMsgBase
{
public:
    static constexpr const Uuid& IID = IID_IfCmdBase;

    enum State { Pending = 0, Succeeded = 1, Failed = 2, Cancelled = 3 };

    // The completion notifier; it lives as long as the command.
    virtual IfNotify* notify() = 0;
    virtual int state() = 0;
    virtual bool isDone() = 0;
    virtual bool isSucceeded() = 0;
    // Moves a pending command to Succeeded (true) or Failed (false); does
    // nothing to a command that is no longer pending.
    virtual void complete(bool ok) = 0;

protected:
    ~IfCmdBase() = default;
};
