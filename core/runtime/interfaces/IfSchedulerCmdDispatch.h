#pragma once

#include "IfUnknownDeleteable.h"

class IfCmdBase;
class QString;

// The common part of the item factories: tells which task and item a
// configuration command addresses.
class IfSchedulerCmdDispatch : public IfUnknownDeleteable
{
public:
    static constexpr const Uuid& IID = IID_IfSchedulerCmdDispatch;

    // True when `cmd` is the Set or Get command of the factory's item type;
    // then the task id and the item id from the start of its request are in
    // the two out-strings, which are untouched otherwise.
    virtual bool dispatch(IfCmdBase* cmd, QString& taskId, QString& itemId) = 0;

protected:
    ~IfSchedulerCmdDispatch() = default;
};
