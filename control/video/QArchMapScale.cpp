/*
 * Computes and draws the time ruler: chooseStep picks a tick interval from range length and ruler
 * width, firstTick aligns the first tick to local wall-clock time, and paint draws a baseline,
 * major and half-step minor ticks, then the boxes from labels. paint and labels repeat the same
 * step and position arithmetic.
 */
#include "QArchMapScale.h"

#include "MSecsTime.h"
#include "QCoreTime.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

#include <climits>

namespace {

constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kDay = 24 * 60 * kMinute;
// The least room between two tick labels.
constexpr int ArchMapScaleLabelGap = 8;

QDateTime local(qint64 time)
{
    return QDateTime::fromMSecsSinceEpoch(time, Qt::LocalTime);
}

QString dateTimeText(qint64 time, QLocale::FormatType format)
{
    return QLocale().toString(local(time), format);
}

QString dateText(qint64 time, QLocale::FormatType format)
{
    return QLocale().toString(local(time).date(), format);
}

QString timeText(qint64 time)
{
    return QLocale().toString(local(time).time(), QLocale::ShortFormat);
}

} // namespace

QArchMapScale::QArchMapScale()
    : m_steps{10,       20,       100,      500,      1000,      5000,      15000,     30000,     60000,     300000,
              900000,   1800000,  3600000,  7200000,  21600000,  43200000,  86400000,  172800000, 604800000, 2678400000}
{
}

qint64 QArchMapScale::chooseStep(qint64 span, int width) const
{
    // Example: an hour (3,600,000 ms) over 900 px gives n = 6 and target 600,000; 300,000 and
    // 900,000 are both 300,000 away, and the strict comparison keeps 300,000, met first.
    const int n = qMax(2, width / 150);
    const qint64 target = span / n;
    qint64 best = m_steps.first();
    for (qint64 step : m_steps)
        if (qAbs(step - target) < qAbs(best - target))
            best = step;
    return best;
}

qint64 QArchMapScale::firstTick(qint64 begin, qint64 step)
{
    const qint64 wall = QCoreTime::utcToLocalMsecs(begin);
    // Rounds up past begin in local time: step 60,000 and wall 125,000 give 180,000, and wall
    // 120,000 also gives 180,000, so a tick on begin itself is skipped.
    return fromLocalWallClockMSecs(((wall + step) / step) * step);
}

QString QArchMapScale::formatStartLabel(qint64 time, qint64 step)
{
    if (step >= kDay)
        return QString();
    // Steps under 500 ms get the full date and time; longer ones below a day get the long date
    // only.
    if (step < 500)
        return dateTimeText(time, QLocale::LongFormat);
    return dateText(time, QLocale::LongFormat);
}

QString QArchMapScale::formatTickLabel(qint64 time, qint64 step)
{
    if (step >= kDay)
        return dateTimeText(time, QLocale::ShortFormat);
    const QTime clock = local(time).time();
    if (step <= kSecond) {
        // Below a second's step only ticks on a whole second show a clock time; others show just
        // their milliseconds, e.g. 250ms.
        if (clock.msec() != 0)
            return QStringLiteral("%1ms").arg(clock.msec());
        return timeText(time);
    }
    // Midnight ticks of minute-or-longer steps show the date too, marking a day change.
    if (step >= kMinute && clock.hour() == 0 && clock.minute() == 0)
        return dateTimeText(time, QLocale::ShortFormat);
    return timeText(time);
}

QList<QArchMapScale::Label> QArchMapScale::labels(const QFontMetrics& metrics, qint64 begin, qint64 end) const
{
    QList<Label> shown;
    const qint64 span = end - begin;
    if (m_rect.isEmpty() || span <= 0)
        return shown;
    const qint64 step = chooseStep(span, m_rect.width());
    qint64 tick = firstTick(begin, step);
    const int line = metrics.height();
    // Tick labels start 6 px down, just under the 5 px major ticks.
    const int tickTop = m_rect.y() + 6;

    // The start label sits 5 px in, below the tick labels' row as far as the
    // ruler's height allows.
    const QString start = formatStartLabel(tick, step);
    QRect startInk;
    if (!start.isEmpty()) {
        // Example: a ruler at y 0 and 35 px high with 16 px lines gives min(20, 19) = 19, so the
        // label still fits.
        const int top = qMin(m_rect.y() + 20, m_rect.bottom() + 1 - line);
        const int width = qMin(metrics.horizontalAdvance(start), m_rect.width() - 5);
        startInk = metrics.tightBoundingRect(start).translated(5, top + metrics.ascent()).intersected(
            QRect(5, top, width, line));
        shown.append({QRect(5, top, width, line), startInk, start});
    }

    // Example: 900 px, step 300,000 and span 3,600,000 give 75 px between ticks.
    const int pixStep = qRound(double(m_rect.width()) * double(step) / double(span));
    if (pixStep <= 0)
        return shown;
    int x = qRound(double(m_rect.width()) * double(tick - begin) / double(span));
    int lastRight = INT_MIN;
    for (; x < m_rect.width(); x += pixStep, tick += step) {
        const QString text = formatTickLabel(tick, step);
        const int width = metrics.horizontalAdvance(text);
        if (width > m_rect.width())
            continue;
        // Centred under its tick, but kept inside the ruler.
        const int left = qBound(0, x - width / 2, m_rect.width() - width);
        if (left < lastRight + ArchMapScaleLabelGap)
            continue;
        const QRect ink = metrics.tightBoundingRect(text).translated(left, tickTop + metrics.ascent());
        // The tick label's glyphs, widened by 2 px and heightened by 1 px on each side, must clear
        // the start label's.
        if (!startInk.isNull() && ink.adjusted(-2, -1, 2, 1).intersects(startInk))
            continue;
        shown.append({QRect(left, tickTop, width, line), ink, text});
        lastRight = left + width;
    }
    return shown;
}

void QArchMapScale::paint(QPainter* painter, qint64 begin, qint64 end) const
{
    if (m_rect.isEmpty())
        return;
    QPen pen(Qt::lightGray, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(pen);
    painter->drawLine(m_rect.topLeft() + QPoint(0, 1), m_rect.topRight() + QPoint(0, 1));
    pen.setWidth(1);
    painter->setPen(pen);

    const qint64 span = end - begin;
    if (span <= 0)
        return;
    const qint64 step = chooseStep(span, m_rect.width());
    const qint64 tick = firstTick(begin, step);
    const int pixStep = qRound(double(m_rect.width()) * double(step) / double(span));
    // A range narrower than a pixel per step would never advance.
    if (pixStep <= 0)
        return;
    int x = qRound(double(m_rect.width()) * double(tick - begin) / double(span));
    const int half = pixStep / 2;
    // The minor tick sits half a step before the first major one if that stays positive, else
    // after it: pixStep 75 and x 50 give 13, x 20 gives 57.
    int mx = half < x ? x - half : x + half;
    for (; x < m_rect.width(); x += pixStep, mx += pixStep) {
        painter->drawLine(x, m_rect.y(), x, m_rect.y() + 5);
        painter->drawLine(mx, m_rect.y(), mx, m_rect.y() + 2);
    }
    for (const Label& label : labels(painter->fontMetrics(), begin, end))
        painter->drawText(label.box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, label.text);
}
