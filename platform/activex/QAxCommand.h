#pragma once

#include "KovAxExport.h"

#include <QString>
#include <QStringList>

// One call in text form, as a host takes it from its command line:
// "path.member args". The path leads from the control through members that
// hand out objects ("app.connection"); the member is a slot, an invokable or
// a property of the last object; the arguments are separated by blanks, and
// one with blanks is written in double quotes (\" and \\ inside quotes).
// A property is read without arguments and written with one.
class KOVAX_EXPORT QAxCommand
{
public:
    // False with the reason in error when the text is not a call.
    static bool parse(const QString& text, QAxCommand* command, QString* error);
    // Splits "a.b.member" into its names; false when a name is not an identifier.
    static bool parseTarget(const QString& target, QStringList* names, QString* error);

    // The names of the target, the member last.
    QStringList target() const;
    QStringList arguments() const;

private:
    QStringList m_target;
    QStringList m_arguments;
};
