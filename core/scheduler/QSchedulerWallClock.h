#pragma once

#include <QtGlobal>

#include <functional>

// The wall clock of the items that follow the calendar: milliseconds since
// 1970-01-01T00:00:00 UTC. The system clock unless a source is set; tests
// set one to move the calendar with their own clock.
class QSchedulerWallClock
{
public:
    using Source = std::function<qint64()>;

    static qint64 now();
    // An empty source restores the system clock.
    static void setSource(Source source);

private:
    QSchedulerWallClock() = delete;
};
