#pragma once

#include "InterfaceIds.h"

// Root of the interface family. Slot order of every interface is binding.
class IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfUnknownInterface;

    // Slot 0. True and *out set when the object offers `id`; false and *out
    // null otherwise; false without writing when `out` is null. On a counted
    // object a successful query adds one reference, owned by the caller.
    virtual bool query(const Uuid& id, void** out) = 0;

protected:
    ~IfUnknownInterface() = default;
};
