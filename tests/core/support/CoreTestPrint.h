#pragma once

#include <QString>

#include <ostream>

// Readable failures for compared texts: GoogleTest finds this beside QString.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
