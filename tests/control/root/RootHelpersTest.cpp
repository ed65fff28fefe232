#include "MSecsTime.h"
#include "QCoreTime.h"
#include "UuidName.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Runs the time cases in one fixed zone with summer time, whatever the
// machine's zone.
class FixedZone
{
public:
    explicit FixedZone(const char* zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~FixedZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

qint64 utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch();
}

} // namespace

TEST(RootHelpers, UuidNamesArePrefixAndThirtyTwoHexDigits)
{
    struct Case
    {
        const char* prefix;
        const char* pattern;
    };
    const Case cases[] = {
        {"id", "^id[0-9a-f]{32}$"},
        {"panelItem", "^panelItem[0-9a-f]{32}$"},
        {"", "^_[0-9a-f]{32}$"},
        // Braces and dashes go from the whole name, the prefix's included.
        {"{a-b}", "^ab[0-9a-f]{32}$"},
    };
    for (const Case& c : cases) {
        const QString name = makeUuidName(QString::fromLatin1(c.prefix));
        EXPECT_TRUE(QRegularExpression(c.pattern).match(name).hasMatch()) << qPrintable(name);
    }
    EXPECT_NE(makeUuidName("id"), makeUuidName("id"));
}

TEST(RootHelpers, TimeHelpersConvertBetweenInstantsAndLocalWallClock)
{
    FixedZone berlin("Europe/Berlin");
    struct Case
    {
        const char* utcInstant;
        qint64 offsetMsecs;  // of the local zone at that time
        const char* localDate;
        const char* localTime;
    };
    const Case cases[] = {
        {"2021-01-15T12:00:00Z", 3600000, "2021-01-15", "13:00"},
        {"2021-07-15T12:00:00Z", 7200000, "2021-07-15", "14:00"},
        // Late in the UTC evening it is already the next local day.
        {"2021-03-01T23:30:00Z", 3600000, "2021-03-02", "00:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utcInstant);
        const qint64 ms = utc(c.utcInstant);
        EXPECT_EQ(ms, dateTimeToMSecs(QDateTime::fromString(QString::fromLatin1(c.utcInstant), Qt::ISODate)));
        EXPECT_EQ(QLocale::system().toString(QDate::fromString(c.localDate, Qt::ISODate), QLocale::ShortFormat),
                  msecsToDateString(ms));
        EXPECT_EQ(QLocale::system().toString(QTime::fromString(c.localTime, "hh:mm"), QLocale::ShortFormat),
                  msecsToTimeString(ms));
        // The UTC reading of ms, read as local wall clock, is offset earlier.
        EXPECT_EQ(ms - c.offsetMsecs, fromLocalWallClockMSecs(ms));
        // And it undoes the task library's local wall clock.
        EXPECT_EQ(ms, fromLocalWallClockMSecs(QCoreTime::utcToLocalMsecs(ms)));
    }
}
