/*
 * Computes the animated number on demand from a shared tick clock rather than stepping it. value()
 * takes the ticks elapsed since m_startTick as a fraction of m_duration and eases between m_from
 * and m_to. Each mutator captures value() first, then replans, then passes that captured value to
 * announce.
 */
#include "QVideoValueAnimator.h"

#include "QVideoRedraw.h"

#include <cmath>

namespace {

constexpr double kSlowestSpeed = 0.0001;

} // namespace

QVideoValueAnimator::QVideoValueAnimator(const qint64* clock)
    : m_clock(clock)
    , m_curve(QEasingCurve::Linear)
{
}

void QVideoValueAnimator::setClock(const qint64* clock)
{
    const double before = value();
    m_clock = clock;
    announce(before);
}

void QVideoValueAnimator::setEasingCurve(const QEasingCurve& curve)
{
    const double before = value();
    m_curve = curve;
    announce(before);
}

void QVideoValueAnimator::announce(double before) const
{
    // While moving, drawing is requested up to the end tick; otherwise only when the value visibly
    // jumped, so setting the same value draws nothing.
    if (m_duration > 0 && m_from != m_to)
        QVideoRedraw::requestFor(m_clock, m_startTick + m_duration);
    else if (value() != before)
        QVideoRedraw::requestFor(m_clock);
}

qint64 QVideoValueAnimator::now() const
{
    return m_clock ? *m_clock : 0;
}

// Distance over speed: from 0 to 1 at speed 0.1 gives 10 + 0.5, which truncates to 10 ticks.
qint64 QVideoValueAnimator::durationFor(double from, double to) const
{
    // Rounded half up, as a tick count.
    return qint64(std::abs(to - from) / m_speed + 0.5);
}

double QVideoValueAnimator::value() const
{
    const qint64 elapsed = now() - m_startTick;
    if (m_duration > 0 && elapsed < m_duration)
        return m_from + m_curve.valueForProgress(double(elapsed) / double(m_duration)) * (m_to - m_from);
    return m_to;
}

qint64 QVideoValueAnimator::setSpeed(double speed)
{
    const double before = value();
    m_speed = qMax(speed, kSlowestSpeed);
    // The rest of the way from where the value is now: the time starts
    // again too, or the value would jump by the time already run.
    m_from = value();
    m_startTick = now();
    m_duration = durationFor(m_from, m_to);
    announce(before);
    return m_duration;
}

qint64 QVideoValueAnimator::setRange(double from, double to)
{
    const double before = value();
    m_from = from;
    m_to = to;
    m_startTick = now();
    m_duration = durationFor(from, to);
    announce(before);
    return m_duration;
}

qint64 QVideoValueAnimator::setValue(double value)
{
    const double before = this->value();
    m_from = value;
    m_to = value;
    m_startTick = now();
    m_duration = 0;
    announce(before);
    return m_duration;
}

qint64 QVideoValueAnimator::animateTo(double to)
{
    // Starting from the current eased value lets a retarget in mid-flight continue without a jump.
    return setRange(value(), to);
}
