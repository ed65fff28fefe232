// Time conversion of video frames: the recording server's file time (local
// time) to milliseconds since 1970, once per frame, as a live stream of 25
// frames per second needs it, against Qt's local time asked directly each
// time (which reads the zone file when TZ is not set).
//
//   bench/bench_time_conversion [conversions, default 1000000]

#include "QCoreTime.h"

#include <QDateTime>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

qint64 directFileTimeToMsecs(qint64 fileTime)
{
    const QDateTime wall =
        QDateTime::fromMSecsSinceEpoch(fileTime / 10000 - QCoreTime::kFileTimeEpochOffsetMsecs, Qt::UTC);
    return QDateTime(wall.date(), wall.time(), Qt::LocalTime).toMSecsSinceEpoch();
}

template <typename Convert>
double nanosecondsEach(int count, Convert convert)
{
    // Frame times 40 ms apart from now on.
    const qint64 first = QCoreTime::msecsToFileTime(QDateTime::currentMSecsSinceEpoch());
    qint64 sum = 0;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i)
        sum += convert(first + qint64(i) * 400000);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (sum == 42)
        std::printf(" ");
    return seconds * 1e9 / count;
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000000;
    const char* zone = std::getenv("TZ");
    std::printf("%d conversions, TZ %s\n", count, zone ? zone : "not set (the system's zone file)");
    const double direct = nanosecondsEach(count / 10, directFileTimeToMsecs);
    const double kept = nanosecondsEach(count, QCoreTime::fileTimeToMsecs);
    std::printf("fileTimeToMsecs %.0f ns each; Qt's local time directly %.0f ns each (%.1f times)\n", kept, direct,
                direct / kept);
    return 0;
}
