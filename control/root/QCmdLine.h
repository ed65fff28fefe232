#pragma once

#include "CmdLineInterface.h"

#include <QStringList>

// The control's start options: group "KOV" of the option file "kov.ini" in the
// application folder, then the process's arguments, whose options replace
// file keys of the same name. Names are compared exactly. Filled once at start.
class QCmdLine final : public CmdLineInterface
{
    Q_DISABLE_COPY(QCmdLine)

public:
    QCmdLine() = default;

    // The option file, then the arguments; the first argument (the program)
    // is skipped.
    void load(const QStringList& arguments);

    // CmdLineInterface
    QVariantHash options() const override;
    QVariant value(const QString& name, const QVariant& defaultValue) const override;

private:
    void readOptionFile();
    void readArguments(const QStringList& arguments);

    QVariantHash m_options;
};
