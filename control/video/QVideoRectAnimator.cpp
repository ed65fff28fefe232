/*
 * Each edge is interpolated with the eased share of the ticks elapsed since the start, so the
 * rectangle follows the display's tick clock and not the wall clock. Every change records the
 * value it starts from, changes the state and then calls announce, which asks the display
 * registered under the same clock for drawings.
 */
#include "QVideoRectAnimator.h"

#include "QVideoRedraw.h"

#include <QPointF>

QVideoRectAnimator::QVideoRectAnimator(const qint64* clock)
    : m_clock(clock)
    , m_curve(QEasingCurve::Linear)
{
}

void QVideoRectAnimator::setClock(const qint64* clock)
{
    // Taken before the swap because another clock changes the elapsed time, and so the value.
    const QRectF before = value();
    m_clock = clock;
    announce(before);
}

void QVideoRectAnimator::setEasingCurve(const QEasingCurve& curve)
{
    const QRectF before = value();
    m_curve = curve;
    announce(before);
}

void QVideoRectAnimator::announce(const QRectF& before) const
{
    // While moving, every tick draws until the end tick; a start at tick 100 for 20 ticks draws up
    // to tick 120. A jump asks for one drawing, and only if the value changed.
    if (m_duration > 0 && m_from != m_to)
        QVideoRedraw::requestFor(m_clock, m_startTick + m_duration);
    else if (value() != before)
        QVideoRedraw::requestFor(m_clock);
}

qint64 QVideoRectAnimator::now() const
{
    return m_clock ? *m_clock : 0;
}

QRectF QVideoRectAnimator::value() const
{
    const qint64 elapsed = now() - m_startTick;
    if (m_duration <= 0 || elapsed >= m_duration)
        return m_to;
    const qreal p = m_curve.valueForProgress(double(elapsed) / double(m_duration));
    // Edges, not sizes, are interpolated: a left edge going from 0 to 100 at p = 0.25 is at 25.
    auto edge = [p](qreal from, qreal to) { return from + p * (to - from); };
    return QRectF(QPointF(edge(m_from.left(), m_to.left()), edge(m_from.top(), m_to.top())),
                  QPointF(edge(m_from.right(), m_to.right()), edge(m_from.bottom(), m_to.bottom())));
}

void QVideoRectAnimator::start(const QRectF& from, const QRectF& to, qint64 duration)
{
    const QRectF before = value();
    m_from = from;
    m_to = to;
    m_duration = duration;
    m_startTick = now();
    announce(before);
}

void QVideoRectAnimator::animateTo(const QRectF& to, qint64 duration)
{
    // From the current value, so retargeting mid-move does not jump.
    start(value(), to, duration);
}

void QVideoRectAnimator::setRect(const QRectF& rect)
{
    start(rect, rect, 0);
}

void QVideoRectAnimator::reset()
{
    start(QRectF(), QRectF(), 0);
}
