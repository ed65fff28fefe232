#pragma once

#include <QBitArray>
#include <QLine>
#include <QPoint>
#include <QRect>
#include <QVector>
#include <QWidget>

// The week as 7 day rows (Monday first) by 96 quarter-hour columns; bit
// day * 96 + quarter is set where the quarter is marked. A left-button drag
// that begins inside the grid marks the union of the rectangles between
// the press and every point the mouse passes; with Ctrl held before the
// press it clears them instead. Leaving the grid ends the drag.
class QTimeTableWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QTimeTableWidget)

public:
    static constexpr int Days = 7;
    static constexpr int Quarters = 96;
    static constexpr int Cells = Days * Quarters;

    explicit QTimeTableWidget(QWidget* parent = nullptr);
    ~QTimeTableWidget() override;

    // Always Cells bits.
    const QBitArray& week() const { return m_week; }
    // Takes the first Cells bits; missing ones are clear.
    void setWeek(const QBitArray& week);

    // The rectangle of cell day * 96 + quarter, in widget coordinates.
    QRect cellRect(int index) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void mark(int row0, int row1, int column0, int column1);

    bool m_pressed = false;
    bool m_eraseMode = false;
    const int m_cellWidth = 6;
    const int m_cellHeight = 40;
    const int m_margin = 20;
    // Relative to the grid's top left corner.
    QPoint m_pressPoint;
    QRect m_gridRect;
    QVector<QRect> m_cells;
    QVector<QLine> m_hourLines;
    QBitArray m_week;
};
