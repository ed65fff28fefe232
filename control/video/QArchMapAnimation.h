#pragma once

#include <QVariantAnimation>

// Animates a time bound of an archive map range: 64-bit millisecond values
// are interpolated in 64 bits, other values as Qt does.
class QArchMapAnimation : public QVariantAnimation
{
    Q_OBJECT
    Q_DISABLE_COPY(QArchMapAnimation)

public:
    explicit QArchMapAnimation(QObject* parent = nullptr);

    // The value drawn now: the current one while running, else the end value.
    qint64 now() const;
    qint64 target() const;
    // Start and end at `value` without animating.
    void jump(qint64 value);
    // Slides from the value drawn now to `value`.
    void slideTo(qint64 value);

protected:
    QVariant interpolated(const QVariant& from, const QVariant& to, qreal progress) const override;
};
