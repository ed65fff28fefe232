#pragma once

#include "IfUnknownInterface.h"

// An object that its one owner deletes through destroy().
class IfUnknownDeleteable : public IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfUnknownDeleteable;

    virtual void destroy() = 0;

protected:
    ~IfUnknownDeleteable() = default;
};
