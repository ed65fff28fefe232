#include "QArchMapScale.h"

#include "MSecsTime.h"
#include "QCoreTime.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>

namespace {

constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kDay = 24 * 60 * kMinute;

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
    return fromLocalWallClockMSecs(((wall + step) / step) * step);
}

QString QArchMapScale::formatStartLabel(qint64 time, qint64 step)
{
    if (step >= kDay)
        return QString();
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
        if (clock.msec() != 0)
            return QStringLiteral("%1ms").arg(clock.msec());
        return timeText(time);
    }
    if (step >= kMinute && clock.hour() == 0 && clock.minute() == 0)
        return dateTimeText(time, QLocale::ShortFormat);
    return timeText(time);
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
    qint64 tick = firstTick(begin, step);
    painter->drawText(QRect(5, m_rect.y() + 20, m_rect.width(), m_rect.height() - 20),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, formatStartLabel(tick, step));

    const int pixStep = qRound(double(m_rect.width()) * double(step) / double(span));
    int x = qRound(double(m_rect.width()) * double(tick - begin) / double(span));
    const int half = pixStep / 2;
    int mx = half < x ? x - half : x + half;
    QRect label(0, m_rect.y() + 6, 70, m_rect.height() - 6);
    if (pixStep < 70)
        label.setWidth(pixStep);
    // A range narrower than a pixel per step would never advance.
    if (pixStep <= 0)
        return;
    while (x < m_rect.width()) {
        painter->drawLine(x, m_rect.y(), x, m_rect.y() + 5);
        painter->drawLine(mx, m_rect.y(), mx, m_rect.y() + 2);
        label.moveCenter(QPoint(x, label.center().y()));
        painter->drawText(label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, formatTickLabel(tick, step));
        tick += step;
        x += pixStep;
        mx += pixStep;
    }
}
