#pragma once

#include "IfUnknownInterface.h"

#include <QVariant>

class QString;

// The start-up options of core: group "CORE" of "/core.ini" in the
// application folder, overridden by the argument list. Read-only once built.
class IfCmdLine : public IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfCmdLine;

    virtual bool contains(const QString& name) = 0;
    virtual bool contains(const wchar_t* name) = 0;
    // The stored value, else a copy of `defaultValue`; an option given
    // without a value is an empty string, not the default.
    virtual QVariant value(const QString& name, const QVariant& defaultValue) = 0;
    // The option's text, valid while the command line lives; null when absent.
    virtual const wchar_t* value(const wchar_t* name) = 0;

protected:
    ~IfCmdLine() = default;
};
