#pragma once

#include "IfUnknownInterface.h"

class IfIoAllocator;

// The registry of message and command allocators: objects are made by
// registration name or by interface identifier. Registration is open only
// while core starts; afterwards the registry is only read, from any thread.
class IfIoManager : public IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfIoManager;

    // Files `allocator` under `id` and `name` (an ASCII name), each replacing
    // what was filed under the same key. The manager owns the allocator from
    // this call on; once registration is closed it is not filed.
    virtual void registerAllocator(const Uuid& id, const char* name, IfIoAllocator* allocator) = 0;
    // A new object with one reference for the caller; false, and `out`
    // untouched, when nothing is filed under the key.
    virtual bool allocate(const char* name, void** out) = 0;
    virtual bool allocate(const Uuid& id, void** out) = 0;

protected:
    ~IfIoManager() = default;
};
