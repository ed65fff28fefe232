#pragma once

#include <QtGlobal>

// Sets this process's wall clock (the real-time clock that QDateTime reads)
// off by a number of milliseconds while it lives, as an operator or a time
// service stepping the system clock would; the monotonic clock is left
// alone. One at a time.
class WallClockShift
{
    Q_DISABLE_COPY(WallClockShift)

public:
    explicit WallClockShift(qint64 msecs);
    ~WallClockShift();
};
