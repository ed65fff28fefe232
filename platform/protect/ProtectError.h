#pragma once

#include <QString>

// Hands an error text to a caller that asked for one (error may be null).
inline void setProtectError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}
