/*
 * Animates one 64-bit time value. jump sets both ends with no motion. slideTo restarts over 400 ms
 * with a cubic ease-out, from whatever is drawn now toward a new end. interpolated keeps two
 * qint64 ends in integer arithmetic rather than Qt's generic variant interpolation.
 */
#include "QArchMapAnimation.h"

#include <QEasingCurve>

QArchMapAnimation::QArchMapAnimation(QObject* parent)
    : QVariantAnimation(parent)
{
    setDuration(400);
    setEasingCurve(QEasingCurve::OutCubic);
    setStartValue(qint64(0));
    setEndValue(qint64(0));
}

qint64 QArchMapAnimation::now() const
{
    const QVariant value = state() == Running ? currentValue() : endValue();
    return value.toLongLong();
}

qint64 QArchMapAnimation::target() const
{
    return endValue().toLongLong();
}

void QArchMapAnimation::jump(qint64 value)
{
    stop();
    setStartValue(value);
    setEndValue(value);
}

void QArchMapAnimation::slideTo(qint64 value)
{
    // Read before stop(): once stopped, now() returns the old end value, not the point reached
    // mid-slide, and the slide would jump.
    const qint64 from = now();
    stop();
    setStartValue(from);
    setEndValue(value);
    start();
}

QVariant QArchMapAnimation::interpolated(const QVariant& from, const QVariant& to, qreal progress) const
{
    if (from.userType() == QMetaType::LongLong && to.userType() == QMetaType::LongLong) {
        const qint64 a = from.toLongLong();
        const qint64 b = to.toLongLong();
        return a + qint64(progress * double(b - a));
    }
    return QVariantAnimation::interpolated(from, to, progress);
}
