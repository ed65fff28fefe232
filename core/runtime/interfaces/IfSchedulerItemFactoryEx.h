#pragma once

#include "IfUnknownInterface.h"

class IfSchedulerCmdDispatch;

// The registration face of the scheduler item factory, handed to the item
// factories when the server connection comes up.
class IfSchedulerItemFactoryEx : public IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfSchedulerItemFactoryEx;

    // Binds a command id to the dispatcher that routes it; false, keeping the
    // first dispatcher, when the id is bound already.
    virtual bool registerCommand(const Uuid& commandId, IfSchedulerCmdDispatch* dispatcher) = 0;

protected:
    ~IfSchedulerItemFactoryEx() = default;
};
