#pragma once

#include "CmdLineInterface.h"

// Start options for tests: exactly the values a test puts in.
class TestCmdLine : public CmdLineInterface
{
public:
    QVariantHash values;

    QVariantHash options() const override { return values; }
    QVariant value(const QString& name, const QVariant& defaultValue) const override
    {
        return values.value(name, defaultValue);
    }
};
