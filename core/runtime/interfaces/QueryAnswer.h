#pragma once

#include "IfUnknownInterface.h"

// Helpers for the _query functions of implementing classes: every class
// answers exactly the identifiers listed for it, returning the matching
// interface part of the object.
namespace QueryAnswer {

// For objects that are not counted: no reference is taken.
template <class I>
inline bool give(void** out, I* iface)
{
    *out = static_cast<void*>(iface);
    return true;
}

// For counted objects: the caller receives one reference.
template <class I>
inline bool giveCounted(void** out, I* iface)
{
    iface->incRef();
    *out = static_cast<void*>(iface);
    return true;
}

inline bool refuse(void** out)
{
    if (out)
        *out = nullptr;
    return false;
}

} // namespace QueryAnswer
