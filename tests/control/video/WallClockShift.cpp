#include "WallClockShift.h"

#include <atomic>
#include <dlfcn.h>
#include <sys/time.h>
#include <time.h>

// The program's own definitions of the C library's real-time clock calls
// come first in the dynamic symbol lookup, so Qt and the control read them
// too; each adds the shift to what the C library answers. They must be
// exported although the build hides symbols by default.
#define WALL_CLOCK_SHIFT_EXPORT __attribute__((visibility("default")))

namespace {

std::atomic<qint64> s_wallClockShiftMsecs{0};

void wallClockShiftApply(timespec* ts)
{
    const qint64 shift = s_wallClockShiftMsecs.load();
    if (!ts || shift == 0)
        return;
    qint64 nsecs = qint64(ts->tv_sec) * 1000000000 + ts->tv_nsec + shift * 1000000;
    ts->tv_sec = time_t(nsecs / 1000000000);
    ts->tv_nsec = long(nsecs % 1000000000);
    if (ts->tv_nsec < 0) {
        ts->tv_nsec += 1000000000;
        --ts->tv_sec;
    }
}

} // namespace

extern "C" WALL_CLOCK_SHIFT_EXPORT int clock_gettime(clockid_t id, timespec* ts)
{
    using Real = int (*)(clockid_t, timespec*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "clock_gettime"));
    const int result = real(id, ts);
    if (result == 0 && (id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE))
        wallClockShiftApply(ts);
    return result;
}

extern "C" WALL_CLOCK_SHIFT_EXPORT int gettimeofday(timeval* tv, void* tz)
{
    using Real = int (*)(timeval*, void*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "gettimeofday"));
    const int result = real(tv, tz);
    if (result == 0 && tv) {
        timespec ts{tv->tv_sec, long(tv->tv_usec) * 1000};
        wallClockShiftApply(&ts);
        tv->tv_sec = ts.tv_sec;
        tv->tv_usec = ts.tv_nsec / 1000;
    }
    return result;
}

WallClockShift::WallClockShift(qint64 msecs)
{
    s_wallClockShiftMsecs.store(msecs);
}

WallClockShift::~WallClockShift()
{
    s_wallClockShiftMsecs.store(0);
}
