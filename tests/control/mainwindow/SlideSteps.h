#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPropertyAnimation>
#include <QWidget>

#include <algorithm>

// Notes every place the slide animations of a widget set, so that a test
// sees a slide went step by step without catching it at a moment of the
// wall clock (a loaded machine may sleep past the whole slide).
class SlideSteps
{
public:
    explicit SlideSteps(QWidget* widget)
    {
        for (QPropertyAnimation* animation : widget->findChildren<QPropertyAnimation*>()) {
            if (animation->propertyName() == "pos") {
                QObject::connect(animation, &QVariantAnimation::valueChanged, &m_context,
                                 [this](const QVariant& value) { m_places << value.toPoint(); });
            }
        }
    }

    // Whether a place strictly between `from` and `to` was set.
    bool passedBetween(const QPoint& from, const QPoint& to) const
    {
        return std::any_of(m_places.begin(), m_places.end(), [&](const QPoint& p) {
            return between(p.x(), from.x(), to.x()) && between(p.y(), from.y(), to.y()) && p != from && p != to;
        });
    }

    void clear() { m_places.clear(); }

private:
    static bool between(int v, int a, int b) { return a == b ? v == a : (v > std::min(a, b) && v < std::max(a, b)); }

    QList<QPoint> m_places;
    QObject m_context;
};
