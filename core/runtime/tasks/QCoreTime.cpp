#include "QCoreTime.h"

#include <QDateTime>

namespace QCoreTime {

QDateTime dateTimeFromMsecs(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

qint64 utcToLocalMsecs(qint64 ms)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    return ms + qint64(local.offsetFromUtc()) * 1000;
}

qint64 localToUtcMsecs(qint64 ms)
{
    // Read the wall-clock fields of `ms` as if it were UTC, then place them in
    // the local zone.
    const QDateTime wall = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    const QDateTime local(wall.date(), wall.time(), Qt::LocalTime);
    return local.toMSecsSinceEpoch();
}

qint64 fileTimeToMsecs(qint64 fileTime)
{
    return localToUtcMsecs(fileTime / 10000 - kFileTimeEpochOffsetMsecs);
}

qint64 msecsToFileTime(qint64 ms)
{
    return (utcToLocalMsecs(ms) + kFileTimeEpochOffsetMsecs) * 10000;
}

} // namespace QCoreTime
