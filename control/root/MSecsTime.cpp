/*
 * Converts between QDateTime and epoch milliseconds, and formats instants in the system locale's
 * short forms. The wall-clock inverse is delegated to QCoreTime.
 */
#include "MSecsTime.h"

#include "QCoreTime.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

qint64 dateTimeToMSecs(const QDateTime& dateTime)
{
    return dateTime.toMSecsSinceEpoch();
}

QString msecsToDateString(qint64 ms)
{
    return QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(ms).date(), QLocale::ShortFormat);
}

QString msecsToTimeString(qint64 ms)
{
    return QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(ms).time(), QLocale::ShortFormat);
}

qint64 fromLocalWallClockMSecs(qint64 ms)
{
    return QCoreTime::localToUtcMsecs(ms);
}
