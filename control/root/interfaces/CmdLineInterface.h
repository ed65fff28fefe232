#pragma once

#include <QString>
#include <QVariant>
#include <QVariantHash>

// The control's start options: every part that has one reads it here, by
// name and with its own default. Filled once at start and never changed.
class CmdLineInterface
{
public:
    virtual ~CmdLineInterface() = default;
    // A copy of the whole table.
    virtual QVariantHash options() const = 0;
    // The stored value of the option, even an empty one, else the default.
    virtual QVariant value(const QString& name, const QVariant& defaultValue) const = 0;
};
