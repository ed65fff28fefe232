/*
 * Cuts an id down to its registry key: "live.grid.2" gives "live".
 */
#include "ObjectIdPrefix.h"

#include <QString>

QString objectIdPrefix(const QString& id)
{
    return id.section(QLatin1Char('.'), 0, 0);
}
