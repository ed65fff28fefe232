/*
 * Reads CLOCK_MONOTONIC in milliseconds through a source function published once; now installs it
 * itself when init has not run yet.
 */
#include "QCoreClock.h"

#include <atomic>
#include <mutex>
#include <time.h>

namespace {

qint64 monotonicMsecs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Example: 2 s and 345678901 ns give 2000 + 345 = 2345 ms.
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

using ClockSource = qint64 (*)();
std::atomic<ClockSource> s_source{nullptr};
std::once_flag s_once;

} // namespace

void QCoreClock::init()
{
    std::call_once(s_once, [] { s_source.store(&monotonicMsecs, std::memory_order_release); });
}

qint64 QCoreClock::now()
{
    ClockSource source = s_source.load(std::memory_order_acquire);
    if (!source) {
        init();
        source = s_source.load(std::memory_order_acquire);
    }
    return source();
}
