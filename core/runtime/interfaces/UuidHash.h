#pragma once

#include "Uuid.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Hash of an interface identifier for the unordered containers that file
// handlers and allocators by identifier.
struct UuidHash
{
    size_t operator()(const Uuid& id) const
    {
        uint64_t halves[2];
        std::memcpy(halves, &id, sizeof(halves));
        return size_t(halves[0] ^ (halves[1] * 0x9E3779B97F4A7C15ull));
    }
};
