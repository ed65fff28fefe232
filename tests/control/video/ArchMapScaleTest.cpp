// The archive timeline's ruler, its widget and the calendar dialog, in the
// zone Europe/Berlin and the C locale.
#include "ArchivePlayerInterface.h"
#include "ArchiveTestSupport.h"
#include "QArchMapScale.h"
#include "QArchMapScaleWidget.h"
#include "QArchiveCalendarDialog.h"
#include "QKovCalendarWidget.h"

#include <QDateTime>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>


namespace {

constexpr qint64 kHour = 3600000;
constexpr qint64 kDay = 24 * kHour;

// Converts a wall-clock time, read in the process's local zone through Qt::LocalTime, to
// milliseconds since the epoch, so the cases can name Berlin times directly while the ruler works
// in epoch milliseconds.
qint64 berlin(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::LocalTime).toMSecsSinceEpoch();
}

class ArchTimeline : public ::testing::Test
{
protected:
    // The current default locale is saved before the C locale is installed, so that TearDown can
    // put it back, and so that every label and expected string below is formatted with the same
    // fixed C formats.
    void SetUp() override
    {
        m_locale = QLocale();
        QLocale::setDefault(QLocale::c());
    }

    void TearDown() override { QLocale::setDefault(m_locale); }

    // Formats an epoch time as local time with the given pattern; the label cases use it to build
    // their expected strings from the same C locale formats as the ruler.
    static QString text(qint64 time, const QString& format)
    {
        return QDateTime::fromMSecsSinceEpoch(time).toString(format);
    }

    FixedTimeZone m_zone{"Europe/Berlin"};
    QLocale m_locale;
};

} // namespace

TEST_F(ArchTimeline, TheStepAimsAtOneTickPer150PixelsSmallerOnATie)
{
    QArchMapScale ruler;
    // The ruler offers 20 candidate steps; the cases expect a step near span × 150 / width, with
    // at least two steps across the span. For example, 89 days on 1500 px gives 89 × 150 / 1500 =
    // 8.9 days, so 7 days is chosen.
    ASSERT_EQ(20, ruler.steps().size());
    const struct
    {
        qint64 span;
        int width;
        qint64 step;
    } cases[] = {
        {kDay, 900, 2 * kHour},      // target 4 h: 2 h and 6 h tie, the smaller wins
        {600000, 300, 300000},       // 10 min, two steps: 5 min
        {1000, 300, 500},            // one second: 500 ms
        {1000, 100, 500},            // narrower than 150 px: still two steps
        {kDay, 150, 43200000},       // 12 h
        {89 * kDay, 1500, 604800000}, // target 8.9 days: 7 days
        {5, 900, 10},                // below the smallest step
    };
    // A span below the smallest candidate, 5 ms here, still gets the smallest step, 10 ms.
    for (const auto& c : cases)
        EXPECT_EQ(c.step, ruler.chooseStep(c.span, c.width)) << c.span << " ms on " << c.width << " px";
}

TEST_F(ArchTimeline, TicksFallOnWholeLocalTimesAndLabelsSayWhatTheStepNeeds)
{
    // A 2 h step after 01:30 local time (00:30 UTC) falls on 02:00 local.
    EXPECT_EQ(berlin(2026, 1, 10, 2), QArchMapScale::firstTick(berlin(2026, 1, 10, 1, 30), 2 * kHour));
    // In summer time a begin at local midnight, which is itself on a 2 h boundary, gives 02:00
    // local, the same as in winter.
    EXPECT_EQ(berlin(2026, 7, 10, 2), QArchMapScale::firstTick(berlin(2026, 7, 10, 0, 0), 2 * kHour));
    // Strictly after: a tick on the begin moves on.
    EXPECT_EQ(berlin(2026, 1, 11), QArchMapScale::firstTick(berlin(2026, 1, 10), kDay));

    // The expected strings use the C locale's formats, because SetUp made C the default and the
    // ruler formats with it.
    const QLocale c = QLocale::c();
    const QString shortTime = c.timeFormat(QLocale::ShortFormat);
    const QString longDate = c.dateFormat(QLocale::LongFormat);
    const QString longDateTime = c.dateTimeFormat(QLocale::LongFormat);
    const QString shortDateTime = c.dateTimeFormat(QLocale::ShortFormat);
    // 29 March 2026 is the day Berlin's clocks go forward, so midnight and noon on that day are
    // one hour closer than usual.
    const qint64 noon = berlin(2026, 3, 29, 12);
    const qint64 midnight = berlin(2026, 3, 29);
    // The start label is a long date-time for sub-second steps below 500 ms, and a long date from
    // 500 ms through an hour. It is empty for day and week steps. A tick label on a whole second
    // shows the short time, and one between seconds shows the step's milliseconds. A tick on
    // midnight shows the short date-time, but only for minute and hour steps; with a 30 s step it
    // shows the short time.
    const struct
    {
        qint64 time;
        qint64 step;
        QString start;
        QString tick;
    } cases[] = {
        {noon, 100, text(noon, longDateTime), text(noon, shortTime)},
        {noon + 500, 500, text(noon, longDate), "500ms"},
        {noon + 20, 20, text(noon, longDateTime), "20ms"},
        {noon, 1000, text(noon, longDate), text(noon, shortTime)},
        {noon, 15000, text(noon, longDate), text(noon, shortTime)},
        {noon, kHour, text(noon, longDate), text(noon, shortTime)},
        {midnight, kHour, text(midnight, longDate), text(midnight, shortDateTime)},
        {midnight, 60000, text(midnight, longDate), text(midnight, shortDateTime)},
        {midnight, 30000, text(midnight, longDate), text(midnight, shortTime)},
        {noon, kDay, QString(), text(noon, shortDateTime)},
        {midnight, 604800000, QString(), text(midnight, shortDateTime)},
    };
    for (const auto& e : cases) {
        // The step names the failing case in the output, because the same time appears in several
        // rows.
        SCOPED_TRACE(e.step);
        EXPECT_EQ(e.start, QArchMapScale::formatStartLabel(e.time, e.step));
        EXPECT_EQ(e.tick, QArchMapScale::formatTickLabel(e.time, e.step));
    }
}

TEST_F(ArchTimeline, TheScaleDrawsATickPerStepAndOnlyItsTopLineWithoutARange)
{
    QArchMapScaleWidget scale;
    scale.resize(900, 35);
    // With no archive set, player 0 has no range, so only the empty ruler is drawn.
    scale.setPlayer(0);
    QImage empty = scale.grab().toImage();
    // Without a player: the top line and nothing below it.
    EXPECT_EQ(QColor(Qt::lightGray), empty.pixelColor(450, 1));
    for (int x = 0; x < 900; ++x)
        ASSERT_EQ(QColor(Qt::black), empty.pixelColor(x, 4)) << x;
}

TEST_F(ArchTimeline, OverADayTheScaleTicksEveryTwoLocalHours)
{
    // The scripted archive has a single player whose recording is a single frame; only the map
    // range set next matters here.
    ScriptedPlayers players(std::vector<QVector<qint64>>{{berlin(2026, 1, 10)}});
    // 00:30 to 00:30 local on 900 px: a tick at 02:00 and every 75 px on.
    players.archive->player(0)->setMapRange(berlin(2026, 1, 10, 0, 30), berlin(2026, 1, 11, 0, 30));
    QArchMapScaleWidget scale;
    scale.resize(900, 35);
    scale.setArchive(players.archive.get());
    scale.setPlayer(0);
    const QImage image = scale.grab().toImage();
    const QColor grey(Qt::lightGray);
    for (int tick = 0; tick < 12; ++tick) {
        // 900 px over 24 h is 37.5 px per hour. 02:00 is 1.5 h after the 00:30 begin, so 56.25 px,
        // drawn at 56, and each 2 h step adds 75 px. The twelfth tick lands at 56 + 75 × 11 = 881
        // px, still inside the widget.
        const int x = 56 + 75 * tick;
        EXPECT_EQ(grey, image.pixelColor(x, 4)) << "tick " << tick;
        // Ten pixels to the right is black again, so a tick is a thin line and not a band.
        EXPECT_EQ(QColor(Qt::black), image.pixelColor(x + 10, 4)) << "after tick " << tick;
    }
    // Shorter half-way marks, the first one before the first tick.
    for (int x : {56 - 37, 56 - 37 + 75}) {
        // The half-step marks fall 37 px before each tick (01:00, 03:00, ...). They reach row 2
        // but not row 4, which makes them shorter than the ticks.
        EXPECT_EQ(grey, image.pixelColor(x, 2)) << x;
        EXPECT_EQ(QColor(Qt::black), image.pixelColor(x, 4)) << x;
    }
    // On failure the rendered ruler is saved to the test log directory, so the pixels can be
    // inspected.
    if (::testing::Test::HasFailure())
        image.save(QDir(KOV_TEST_LOG_DIR).filePath("ArchTimeline-day.png"));
}

TEST_F(ArchTimeline, ClicksChooseADayOrARangeAndTheDialogReturnsWholeDays)
{
    QArchiveCalendarDialog dialog;
    // The dialog's maximum size clamps the oversized resize below, and with nothing selected both
    // times read 0.
    EXPECT_EQ(QSize(265, 204), dialog.maximumSize());
    dialog.resize(600, 600);
    EXPECT_LE(dialog.width(), 265);
    EXPECT_LE(dialog.height(), 204);
    EXPECT_EQ(0, dialog.beginTime());
    EXPECT_EQ(0, dialog.endTime());

    QKovCalendarWidget* calendar = dialog.calendar();
    const QDate d3(2026, 3, 3), d4(2026, 3, 4), d5(2026, 3, 5), d1(2026, 3, 1);
    const struct
    {
        QDate click;
        QDate begin;
        QDate end;
    } clicks[] = {
        {d3, d3, d3}, // a first day
        {d3, d3, d3}, // the same day again
        {d5, d3, d5}, // a later day: a range
        {d4, d4, d4}, // after a range: a new day
        {d1, d1, d1}, // an earlier day: a new day
        {d4, d1, d4},
    };
    for (const auto& c : clicks) {
        // Emitting the calendar's clicked signal drives the dialog's selection logic, just as a
        // mouse click would.
        emit calendar->clicked(c.click);
        EXPECT_EQ(c.begin, calendar->selectionBegin()) << qPrintable(c.click.toString());
        EXPECT_EQ(c.end, calendar->selectionEnd()) << qPrintable(c.click.toString());
    }

    // 1st to 4th March, the last day's last millisecond included.
    EXPECT_EQ(berlin(2026, 3, 1), dialog.beginTime());
    // The end time is inclusive: it is the last millisecond before the next local midnight.
    EXPECT_EQ(berlin(2026, 3, 4, 23, 59, 59, 999), dialog.endTime());
    // Over the change to summer time the day still ends at local midnight.
    emit calendar->clicked(QDate(2026, 3, 29));
    // The end is the last millisecond, so adding 1 gives the length of 29 March: 23 h, because
    // that day skips an hour.
    EXPECT_EQ(23 * kHour, dialog.endTime() + 1 - dialog.beginTime());

    // The tool button clears the selection, after which the end time falls back to 0.
    dialog.findChild<QToolButton*>("toolButton")->click();
    EXPECT_FALSE(calendar->selectionBegin().isValid());
    EXPECT_EQ(0, dialog.endTime());

    // The offered days: from the first recorded day to the day after the last.
    dialog.setRange(berlin(2026, 1, 1, 10), berlin(2026, 1, 20, 23));
    EXPECT_EQ(QDate(2026, 1, 1), calendar->minimumDate());
    EXPECT_EQ(QDate(2026, 1, 21), calendar->maximumDate());
    // With a begin of 0 the maximum stays at 21 January instead of moving to 2 February.
    dialog.setRange(0, berlin(2026, 2, 1));
    EXPECT_EQ(QDate(2026, 1, 21), calendar->maximumDate());
}

TEST_F(ArchTimeline, LabelsStayWholeInsideTheRulerAndNeverOverlap)
{
    // In a locale whose long dates and midnight labels are wide.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // The metrics come from the default application font, which the ruler is expected to measure
    // its labels with.
    const QFontMetrics metrics{QFont()};
    const struct
    {
        const char* name;
        qint64 begin;
        qint64 end;
    } ranges[] = {
        {"a day across the new year", berlin(2025, 12, 31, 0, 7), berlin(2026, 1, 1, 23, 55)},
        {"a day starting just before a tick", berlin(2026, 12, 14, 1, 59, 50), berlin(2026, 12, 15, 1, 59, 50)},
        {"two days", berlin(2026, 3, 1), berlin(2026, 3, 3)},
        {"ten minutes", berlin(2026, 3, 1, 12, 0, 3), berlin(2026, 3, 1, 12, 10, 3)},
        {"three seconds in milliseconds", berlin(2026, 3, 1, 12, 0, 0, 5), berlin(2026, 3, 1, 12, 0, 3, 5)},
        {"sixty days", berlin(2026, 3, 1), berlin(2026, 4, 30)},
    };
    for (const int width : {300, 700, 1060, 1221}) {
        QArchMapScale ruler;
        // Each width gets a fresh ruler, so one width's layout cannot carry over into the next.
        ruler.setRect(QRect(0, 0, width, 35));
        for (const auto& range : ranges) {
            const QString where = QStringLiteral("%1 on %2 px").arg(range.name).arg(width);
            const QList<QArchMapScale::Label> labels = ruler.labels(metrics, range.begin, range.end);
            const qint64 step = ruler.chooseStep(range.end - range.begin, width);
            // The step and the first tick are worked out again here, to tell whether the ruler's
            // first label is the start label; day and week steps have none.
            const bool hasStart = !QArchMapScale::formatStartLabel(QArchMapScale::firstTick(range.begin, step), step).isEmpty();
            ASSERT_GE(labels.size(), hasStart ? 2 : 1) << where.toStdString();
            for (int i = 0; i < labels.size(); ++i) {
                const QArchMapScale::Label& label = labels.at(i);
                const std::string what = (where + ": \"" + label.text + "\"").toStdString();
                // A box must lie within columns 0 to width − 1, and its drawn ink within rows 2 to
                // 34 below the top line.
                EXPECT_GE(label.box.left(), 0) << what;
                EXPECT_LE(label.box.right(), width - 1) << what;
                EXPECT_TRUE(QRect(0, 2, width, 33).contains(label.ink)) << what;
                // The start label alone may have a box narrower than its text's advance; each tick
                // label's box must hold its whole text.
                if (!(hasStart && i == 0))
                    EXPECT_GE(label.box.width(), metrics.horizontalAdvance(label.text)) << what;
                for (int j = 0; j < i; ++j) {
                    const QArchMapScale::Label& other = labels.at(j);
                    // Labels in the same row need 2 px of air on each side of their boxes; labels
                    // in different rows need only their ink 1 px apart.
                    const bool sameRow = label.box.top() == other.box.top();
                    EXPECT_FALSE(sameRow ? label.box.adjusted(-2, 0, 2, 0).intersects(other.box)
                                         : label.ink.adjusted(-1, -1, 1, 1).intersects(other.ink))
                        << what << " touches \"" << other.text.toStdString() << "\"";
                }
            }
        }
    }

    // The first tick just right of the left edge keeps its label, shifted in.
    QArchMapScale ruler;
    // 01:59:50 puts the 02:00 tick 10 s to the right of the left edge, a fraction of a pixel on
    // 1060 px. Its label would hang off the edge, so it is expected to start at 0. Index 1 is used
    // because index 0 is the start label.
    ruler.setRect(QRect(0, 0, 1060, 35));
    const qint64 begin = berlin(2026, 12, 14, 1, 59, 50);
    const QList<QArchMapScale::Label> labels = ruler.labels(metrics, begin, begin + kDay);
    ASSERT_GE(labels.size(), 2);
    EXPECT_EQ(labels.at(1).box.left(), 0);
    EXPECT_EQ(labels.at(1).text, QArchMapScale::formatTickLabel(berlin(2026, 12, 14, 2), 2 * kHour));
}
