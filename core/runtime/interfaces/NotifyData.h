#pragma once

#include <QtGlobal>

// Notifications that carry a small number (change flags, a stream index)
// pass it in their data pointer.
namespace NotifyData {

inline void* fromInt(int value)
{
    return reinterpret_cast<void*>(static_cast<quintptr>(static_cast<quint32>(value)));
}

inline int toInt(void* data)
{
    return static_cast<int>(static_cast<quint32>(reinterpret_cast<quintptr>(data)));
}

} // namespace NotifyData
