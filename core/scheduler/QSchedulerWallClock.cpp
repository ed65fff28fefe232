/*
 * Keeps one process-wide, replaceable clock source behind a mutex. now() calls that source when
 * one is set and otherwise reads the system clock.
 */
#include "QSchedulerWallClock.h"

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& sourceMutex()
{
    static QMutex mutex;
    return mutex;
}

QSchedulerWallClock::Source& source()
{
    static QSchedulerWallClock::Source current;
    return current;
}

} // namespace

qint64 QSchedulerWallClock::now()
{
    QMutexLocker lock(&sourceMutex());
    // The source runs with the non-recursive mutex held, so a source that calls now() or
    // setSource() would deadlock.
    if (source())
        return source()();
    return QDateTime::currentMSecsSinceEpoch();
}

void QSchedulerWallClock::setSource(Source next)
{
    QMutexLocker lock(&sourceMutex());
    source() = std::move(next);
}
