#pragma once

#include <QtGlobal>

// The monotonic millisecond clock of the task library. The source is chosen
// once (init), the first time a task queue or the application object is built.
class QCoreClock
{
public:
    static void init();
    // Milliseconds of the monotonic clock; never goes back.
    static qint64 now();

private:
    QCoreClock() = delete;
};
