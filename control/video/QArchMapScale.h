#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QFontMetrics;
class QPainter;

// The ruler of the archive timeline: ticks on whole local seconds, minutes,
// hours or days, about one labelled tick per 150 px.
class QArchMapScale
{
public:
    QArchMapScale();

    void setRect(const QRect& rect) { m_rect = rect; }
    QRect rect() const { return m_rect; }
    // Draws the range [begin, end] (ms since 1970 UTC) into the rectangle.
    void paint(QPainter* painter, qint64 begin, qint64 end) const;

    // A text of the ruler: the box it is drawn in, one line high, and the
    // part of it the glyphs cover.
    struct Label
    {
        QRect box;
        QRect ink;
        QString text;
    };
    // The labels drawn for the range, in the font of the metrics: the start
    // label first (when the step has one), at the ruler's bottom left, then
    // the tick labels from left to right in the row under the ticks. Each box
    // is as wide as its text and lies inside the rectangle: a label at an edge
    // is shifted in, and a tick label that would touch the one before it or
    // the start label's glyphs is left out.
    QList<Label> labels(const QFontMetrics& metrics, qint64 begin, qint64 end) const;

    // The tick step (ms) for `span` ms over `width` px: the step nearest to
    // span / max(2, width / 150), the smaller one on a tie.
    qint64 chooseStep(qint64 span, int width) const;
    // The first tick strictly after `begin`, on a multiple of `step` in
    // local wall-clock time.
    static qint64 firstTick(qint64 begin, qint64 step);
    // The label under the ruler's left end; empty for steps of a day or more.
    static QString formatStartLabel(qint64 time, qint64 step);
    static QString formatTickLabel(qint64 time, qint64 step);

    const QList<qint64>& steps() const { return m_steps; }

private:
    QRect m_rect;
    QList<qint64> m_steps;
};
