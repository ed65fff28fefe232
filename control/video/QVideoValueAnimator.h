#pragma once

#include <QEasingCurve>
#include <QtGlobal>

// A number moving along an easing curve at a speed per display tick, timed
// by the display's tick clock, so that every animation of a display advances
// once per refresh. Starting, setting or retargeting restarts its time at the
// clock's current value; every such call returns the new duration in ticks.
// The display that owns the clock draws while the value moves and once after
// it jumps.
class QVideoValueAnimator
{
public:
    explicit QVideoValueAnimator(const qint64* clock = nullptr);

    void setClock(const qint64* clock);
    void setEasingCurve(const QEasingCurve& curve);
    double value() const;
    double target() const { return m_to; }
    double speed() const { return m_speed; }
    // Re-plans from the current value; never below 0.0001 per tick.
    qint64 setSpeed(double speed);
    qint64 setRange(double from, double to);
    // Jumps there at once.
    qint64 setValue(double value);
    qint64 animateTo(double to);

private:
    qint64 now() const;
    qint64 durationFor(double from, double to) const;
    // Tells the clock's display what the change just made means for its
    // picture; `before` is the value the change started from.
    void announce(double before) const;

    const qint64* m_clock;
    double m_from = 0.0;
    double m_to = 0.0;
    double m_speed = 0.1;
    qint64 m_startTick = 0;
    qint64 m_duration = 0;
    QEasingCurve m_curve;
};
