#pragma once

#include <QEasingCurve>
#include <QRectF>
#include <QtGlobal>

// A rectangle whose edges move along an easing curve over a number of
// display ticks, timed by the display's tick clock. Starting, setting or
// retargeting restarts its time at the clock's current value. The display
// that owns the clock draws while the rectangle moves and once after it
// jumps.
class QVideoRectAnimator
{
public:
    explicit QVideoRectAnimator(const qint64* clock = nullptr);

    void setClock(const qint64* clock);
    void setEasingCurve(const QEasingCurve& curve);
    QRectF value() const;
    QRectF target() const { return m_to; }
    void start(const QRectF& from, const QRectF& to, qint64 duration);
    void animateTo(const QRectF& to, qint64 duration);
    // Jumps there at once.
    void setRect(const QRectF& rect);
    // Jumps to a null rectangle.
    void reset();

private:
    qint64 now() const;
    // Tells the clock's display what the change just made means for its
    // picture; `before` is the rectangle the change started from.
    void announce(const QRectF& before) const;

    const qint64* m_clock;
    QRectF m_from;
    QRectF m_to;
    qint64 m_startTick = 0;
    qint64 m_duration = 0;
    QEasingCurve m_curve;
};
