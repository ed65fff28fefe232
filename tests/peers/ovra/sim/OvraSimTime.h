#pragma once

#include <cstdint>

namespace ovrasim {

// Times on the recording server's wire: 64-bit counts of 100 ns ticks since
// 1601-01-01 in the server's local time (the process's time zone).
class OvraSimTime
{
public:
    static constexpr int64_t kEpochOffsetMsecs = 11644473600000LL;

    // Milliseconds since the epoch (UTC) now, from the wall clock.
    static int64_t nowMsecs();
    static int64_t toWire(int64_t utcMsecs);
    static int64_t fromWire(int64_t ticks);
    // Offset of local time from UTC at the given instant, in milliseconds.
    static int64_t localOffsetMsecs(int64_t utcMsecs);

private:
    OvraSimTime() = delete;
};

} // namespace ovrasim
