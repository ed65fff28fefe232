#pragma once

#include <QCoreApplication>
#include <QString>

// A text of a scheduler item's description, translated in the generic
// object context like the descriptions of core's own items.
inline QString schedulerItemText(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}
