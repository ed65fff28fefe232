#pragma once

#include <QString>

// A wide string of the interfaces as a QString; null gives an empty one.
inline QString coreFromWide(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}
