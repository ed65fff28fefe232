#pragma once

#include <QIconEngine>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QSize>

#include <array>

// The outline picture of a grid: every area's outline, 16, 32 and 64 pixels
// square, dark grey for the Normal mode and white for Selected. A picture is
// drawn when it is first asked for rather than when the grid changes, since a
// grid changes far more often (every layout loaded at connect) than its
// picture is shown. Other sizes and modes come from these pictures the way a
// QIcon holding them would give them.
class QGridIconEngine : public QIconEngine
{
public:
    QGridIconEngine(const QSize& grid, const QList<QRect>& rects);

    // One picture: the outlines scaled to side x side.
    static QPixmap picture(const QSize& grid, const QList<QRect>& rects, int side, const QColor& colour);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override;
    void virtual_hook(int id, void* data) override;

private:
    static constexpr std::array<int, 3> Sides{{16, 32, 64}};

    // The side of the drawn picture a request of that size takes: the
    // smallest one at least as large, else the largest.
    static int sideFor(const QSize& size);
    const QPixmap& drawn(int side, bool selected);

    QSize m_grid;
    QList<QRect> m_rects;
    // Per side, Normal then Selected; null until drawn.
    std::array<QPixmap, 6> m_pictures;
};
