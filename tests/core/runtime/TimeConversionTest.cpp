#include "QCoreTime.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>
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

namespace {

// What Qt's local time gives directly, without the helpers' kept offsets.
qint64 referenceUtcToLocal(qint64 utc)
{
    return utc + qint64(QDateTime::fromMSecsSinceEpoch(utc, Qt::LocalTime).offsetFromUtc()) * 1000;
}

qint64 referenceLocalToUtc(qint64 local)
{
    const QDateTime wall = QDateTime::fromMSecsSinceEpoch(local, Qt::UTC);
    return QDateTime(wall.date(), wall.time(), Qt::LocalTime).toMSecsSinceEpoch();
}

qint64 utcMsecs(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

TEST(TimeConversion, KeptOffsetsAgreeWithLocalTimeAroundEveryChange)
{
    constexpr qint64 kHour = 3600 * 1000;
    // Zones with the usual hour, changes at half past (UTC), a change of half
    // an hour, a skipped day, and changes that fall inside quarter hours:
    // 44:30 past (Monrovia, 1972) and rules of our own at 02:07:30 local.
    struct Case { const char* zone; int fromYear; int toYear; std::vector<qint64> changes; };
    const Case cases[] = {
        {"Europe/Berlin", 2025, 2026, {}},
        {"America/St_Johns", 2025, 2026, {}},
        {"Australia/Lord_Howe", 2025, 2026, {}},
        {"Pacific/Apia", 2011, 2012, {}},
        {"Africa/Monrovia", 1971, 1973, {}},
        {"XST3XDT,M3.2.0/2:07:30,M11.1.0/2:07:30", 0, 0,
         {utcMsecs(2026, 3, 8, 5, 7) + 30000, utcMsecs(2026, 11, 1, 4, 7) + 30000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        ZoneGuard zone(c.zone);
        std::vector<qint64> changes = c.changes;
        if (changes.empty()) {
            const QTimeZone timeZone(c.zone);
            ASSERT_TRUE(timeZone.isValid());
            for (const QTimeZone::OffsetData& change :
                 timeZone.transitions(QDateTime(QDate(c.fromYear, 1, 1), QTime(0, 0), Qt::UTC),
                                      QDateTime(QDate(c.toYear, 12, 31), QTime(0, 0), Qt::UTC)))
                changes.push_back(change.atUtc.toMSecsSinceEpoch());
        }
        ASSERT_FALSE(changes.empty());
        for (const qint64 at : changes) {
            // The offset does change there.
            ASSERT_NE(referenceUtcToLocal(at - 1) - (at - 1), referenceUtcToLocal(at) - at) << at;
            // Every 7 minutes and 13 seconds over three hours each side, so
            // that quarter hours are entered at all sorts of points.
            for (qint64 t = at - 3 * kHour; t <= at + 3 * kHour; t += 433 * 1000) {
                ASSERT_EQ(referenceUtcToLocal(t), QCoreTime::utcToLocalMsecs(t)) << t;
                // Read as a wall-clock time: where it falls twice either
                // moment will do, where it falls in a gap as local time has
                // it, else the one moment.
                const qint64 reference = referenceLocalToUtc(t);
                const qint64 utc = QCoreTime::localToUtcMsecs(t);
                if (referenceUtcToLocal(reference) == t)
                    ASSERT_EQ(t, referenceUtcToLocal(utc)) << t;
                else
                    ASSERT_EQ(reference, utc) << t;
            }
            // Right at the change, from both sides.
            for (qint64 t : {at - 1, at, at + 1})
                ASSERT_EQ(referenceUtcToLocal(t), QCoreTime::utcToLocalMsecs(t)) << t;
        }
    }
}

TEST(TimeConversion, AChangeOfZoneIsHonouredAtTheNextConversion)
{
    const qint64 summer = utcMsecs(2026, 7, 1, 12);
    const qint64 winter = utcMsecs(2026, 1, 15, 12);
    auto check = [&](qint64 summerOffset, qint64 winterOffset) {
        EXPECT_EQ(summer + summerOffset, QCoreTime::utcToLocalMsecs(summer));
        EXPECT_EQ(winter + winterOffset, QCoreTime::utcToLocalMsecs(winter));
        EXPECT_EQ(summer, QCoreTime::localToUtcMsecs(summer + summerOffset));
        EXPECT_EQ(summer, QCoreTime::fileTimeToMsecs(QCoreTime::msecsToFileTime(summer)));
    };
    constexpr qint64 kHour = 3600 * 1000;
    {
        ZoneGuard berlin("Europe/Berlin");
        check(2 * kHour, kHour);
        {
            ZoneGuard kolkata("Asia/Kolkata");
            check(5 * kHour + kHour / 2, 5 * kHour + kHour / 2);
            ZoneGuard newYork("America/New_York");
            check(-4 * kHour, -5 * kHour);
        }
        check(2 * kHour, kHour);
        // A zone given as rules rather than a name.
        ZoneGuard rules("EST5EDT,M3.2.0,M11.1.0");
        check(-4 * kHour, -5 * kHour);
    }
    // Each thread keeps its own offsets: a thread that kept those of one
    // zone sees the next one too.
    ZoneGuard tokyo("Asia/Tokyo");
    std::promise<void> converted;
    std::promise<void> changed;
    qint64 before = 0;
    qint64 after = 0;
    std::thread other([&, changedSeen = changed.get_future()] {
        before = QCoreTime::utcToLocalMsecs(summer);
        converted.set_value();
        changedSeen.wait();
        after = QCoreTime::utcToLocalMsecs(summer);
    });
    converted.get_future().wait();
    {
        ZoneGuard utc("UTC");
        changed.set_value();
        other.join();
    }
    EXPECT_EQ(summer + 9 * kHour, before);
    EXPECT_EQ(summer, after);
    check(9 * kHour, 9 * kHour);
}

TEST(TimeConversion, FarTimesAreConvertedWithoutOverflow)
{
    ZoneGuard zone("Europe/Berlin");
    const qint64 far = Q_INT64_C(1) << 52;
    EXPECT_EQ(referenceUtcToLocal(far), QCoreTime::utcToLocalMsecs(far));
    EXPECT_EQ(referenceLocalToUtc(-far), QCoreTime::localToUtcMsecs(-far));
    // The largest and smallest file times a packet header can carry.
    EXPECT_EQ(referenceLocalToUtc(INT64_MAX / 10000 - 11644473600000LL),
              QCoreTime::fileTimeToMsecs(INT64_MAX));
    EXPECT_EQ(referenceLocalToUtc(INT64_MIN / 10000 - 11644473600000LL),
              QCoreTime::fileTimeToMsecs(INT64_MIN));
}
