#include "QCoreTime.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <time.h>

namespace {

// Sets the process time zone for one test and restores it afterwards.
class ZoneGuard
{
public:
    explicit ZoneGuard(const char* zone)
    {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

constexpr qint64 kEpochFileTime = 11644473600000LL * 10000;

} // namespace

TEST(TimeConversion, FileTimeOfLocalEpochRoundTrips)
{
    struct Case { const char* zone; qint64 offsetMsecs; };
    const Case cases[] = {
        {"UTC", 0},
        {"Europe/Berlin", 3600 * 1000},
        {"America/New_York", -5 * 3600 * 1000},
        {"Asia/Kolkata", 19800 * 1000},
    };
    for (const Case& c : cases) {
        ZoneGuard zone(c.zone);
        // 1970-01-01 00:00 local time is 0 minus the offset in UTC.
        EXPECT_EQ(-c.offsetMsecs, QCoreTime::fileTimeToMsecs(kEpochFileTime)) << c.zone;
        EXPECT_EQ(kEpochFileTime, QCoreTime::msecsToFileTime(-c.offsetMsecs)) << c.zone;
        EXPECT_EQ(c.offsetMsecs, QCoreTime::utcToLocalMsecs(0)) << c.zone;
    }
}

TEST(TimeConversion, SummerTimeUsesTheOffsetOfThatMoment)
{
    ZoneGuard zone("Europe/Berlin");
    // 2026-07-01 12:00:00 UTC is 14:00 in Berlin (UTC+2).
    const qint64 utc = QDateTime(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    EXPECT_EQ(utc + 2 * 3600 * 1000, QCoreTime::utcToLocalMsecs(utc));
    EXPECT_EQ(utc, QCoreTime::localToUtcMsecs(QCoreTime::utcToLocalMsecs(utc)));
    EXPECT_EQ(utc, QCoreTime::fileTimeToMsecs(QCoreTime::msecsToFileTime(utc)));
    EXPECT_EQ(QTime(14, 0), QCoreTime::dateTimeFromMsecs(utc).time());
}

TEST(TimeConversion, FileTimeDivisionTruncatesTowardZero)
{
    ZoneGuard zone("UTC");
    EXPECT_EQ(0, QCoreTime::fileTimeToMsecs(kEpochFileTime + 9999));
    EXPECT_EQ(1, QCoreTime::fileTimeToMsecs(kEpochFileTime + 10000));
    // Before 1601 the quotient truncates toward zero, not down.
    EXPECT_EQ(-11644473600000LL, QCoreTime::fileTimeToMsecs(-9999));
}
