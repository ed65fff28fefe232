/*
 * Joins the prefix and the UUID text first, so one pass of the once-built pattern strips braces
 * and dashes from both.
 */
#include "UuidName.h"

#include <QRegularExpression>
#include <QString>
#include <QUuid>

QString makeUuidName(const QString& prefix)
{
    QString name = (prefix.isEmpty() ? QStringLiteral("_") : prefix) + QUuid::createUuid().toString();
    static const QRegularExpression separators(QStringLiteral("[{}\\-]"));
    return name.remove(separators);
}
