#include "OvraSimTime.h"

#include <chrono>
#include <ctime>

namespace ovrasim {

int64_t OvraSimTime::nowMsecs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t OvraSimTime::localOffsetMsecs(int64_t utcMsecs)
{
    // Floor division, so that instants before 1970 land in the right second.
    int64_t seconds = utcMsecs / 1000;
    if (utcMsecs % 1000 < 0)
        --seconds;
    const time_t t = time_t(seconds);
    struct tm local = {};
    if (!localtime_r(&t, &local))
        return 0;
    return int64_t(local.tm_gmtoff) * 1000;
}

int64_t OvraSimTime::toWire(int64_t utcMsecs)
{
    return (utcMsecs + localOffsetMsecs(utcMsecs) + kEpochOffsetMsecs) * 10000;
}

int64_t OvraSimTime::fromWire(int64_t ticks)
{
    const int64_t local = ticks / 10000 - kEpochOffsetMsecs;
    // The offset at the local reading is right except within an hour of a
    // change of offset; there the offset at the corrected instant is taken.
    const int64_t guess = local - localOffsetMsecs(local);
    return local - localOffsetMsecs(guess);
}

} // namespace ovrasim
