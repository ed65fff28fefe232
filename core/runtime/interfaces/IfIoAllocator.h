#pragma once

#include "IfUnknownInterface.h"

// The allocator of one message or command class. Not counted: the IO manager
// owns it once registered.
class IfIoAllocator : public IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfIoAllocator;

    // A new object with one reference for the caller; false when `out` is null.
    virtual bool create(void** out) = 0;

    virtual ~IfIoAllocator() = default;
};
