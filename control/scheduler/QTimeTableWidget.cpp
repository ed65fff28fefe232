/*
 * Draws and edits the week grid. The constructor lays out each cell rectangle and hour line once.
 * The mouse handlers turn grid-relative pixels into rows and columns and hand them to mark, which
 * sets or clears bits. Key events only flip the erase mode and end drags. paintEvent draws from
 * the cached geometry and m_week alone.
 */
#include "QTimeTableWidget.h"

#include <QLocale>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

// m_margin and the cell sizes are declared before m_gridRect, so they are set when it is built:
// 20,20 with a size of 576 by 280.
QTimeTableWidget::QTimeTableWidget(QWidget* parent)
    : QWidget(parent),
      m_gridRect(m_margin, m_margin, Quarters * m_cellWidth, Days * m_cellHeight),
      m_week(Cells)
{
    m_cells.reserve(Cells);
    // Cells are appended day by day, so index d × 96 + q holds day d, quarter q. Cell 100 is day
    // 1, quarter 4, at (44, 60).
    for (int d = 0; d < Days; ++d)
        for (int q = 0; q < Quarters; ++q)
            m_cells.append(QRect(m_margin + m_cellWidth * q, m_margin + m_cellHeight * d, m_cellWidth, m_cellHeight));
    // One line between each two hours of the day.
    const int hourWidth = 4 * m_cellWidth;
    // The 23 lines stand at x = 20 + 24k and reach down to y = 300, the grid's outer edge.
    for (int k = 1; k < 24; ++k)
        m_hourLines.append(QLine(m_margin + hourWidth * k, m_margin, m_margin + hourWidth * k, m_gridRect.bottom() + 1));
    // StrongFocus lets the widget take focus, and with it the Ctrl key events, by clicking or
    // tabbing.
    setFocusPolicy(Qt::StrongFocus);
    resize(600, 320);
}

QTimeTableWidget::~QTimeTableWidget() = default;

void QTimeTableWidget::setWeek(const QBitArray& week)
{
    // Clearing first makes bits that the argument does not supply read as unmarked.
    m_week.fill(false);
    for (int i = 0; i < std::min(Cells, int(week.size())); ++i)
        m_week.setBit(i, week.testBit(i));
    update();
}

QRect QTimeTableWidget::cellRect(int index) const
{
    // value() returns an empty QRect for an index outside 0 to 671.
    return m_cells.value(index);
}

void QTimeTableWidget::mousePressEvent(QMouseEvent* event)
{
    // Only left presses inside the grid start a drag, so row and column below are always in range.
    if (event->button() != Qt::LeftButton || !m_gridRect.contains(event->pos()))
        return;
    m_pressed = true;
    // The press point is kept relative to the grid. A press at (50, 70) becomes (30, 50), which is
    // row 1, column 5.
    m_pressPoint = event->pos() - QPoint(m_margin, m_margin);
    const int row = m_pressPoint.y() / m_cellHeight;
    const int column = m_pressPoint.x() / m_cellWidth;
    mark(row, row, column, column);
}

void QTimeTableWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || !m_gridRect.contains(event->pos())) {
        // Coming back into the grid with the button still down paints
        // nothing until the next press.
        m_pressed = false;
        return;
    }
    const QPoint p = event->pos() - QPoint(m_margin, m_margin);
    // Each move marks the whole rectangle between the press and the pointer, and earlier cells
    // stay marked, so moving back never undoes them.
    mark(std::min(m_pressPoint.y(), p.y()) / m_cellHeight, std::max(m_pressPoint.y(), p.y()) / m_cellHeight,
         std::min(m_pressPoint.x(), p.x()) / m_cellWidth, std::max(m_pressPoint.x(), p.x()) / m_cellWidth);
}

void QTimeTableWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the left button ends a drag.
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
}

void QTimeTableWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Control) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Erase mode can only start between drags, so a drag never switches mode halfway.
    if (!m_pressed)
        m_eraseMode = true;
}

void QTimeTableWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Control) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // Auto-repeat releases are ignored, so holding Ctrl keeps erase mode on.
    if (event->isAutoRepeat())
        return;
    // A real Ctrl release also ends any drag in progress.
    m_eraseMode = false;
    m_pressed = false;
}

void QTimeTableWidget::mark(int row0, int row1, int column0, int column1)
{
    for (int r = row0; r <= row1; ++r)
        for (int c = column0; c <= column1; ++c)
            m_week.setBit(r * Quarters + c, !m_eraseMode);
    update();
}

void QTimeTableWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    const QColor background = palette().color(backgroundRole());
    const QColor foreground = palette().color(foregroundRole());
    // Marked cells are filled dark green and the rest with the widget's background.
    for (int i = 0; i < Cells; ++i)
        painter.fillRect(m_cells[i], m_week.testBit(i) ? QColor(Qt::darkGreen) : background);

    painter.setPen(foreground);
    // The names stand at the middle of their rows.
    for (int d = 1; d <= Days; ++d)
        painter.drawText(QPoint(1, m_cellHeight * d), locale().dayName(d, QLocale::ShortFormat));
    for (int h = 2; h <= 22; h += 2)
        painter.drawText(QPoint(m_margin + 36 + 24 * (h - 2), 15), QStringLiteral("%1:00").arg(h));

    // The cell outlines are drawn faint, the hour lines stronger, and the frame strongest.
    painter.setOpacity(0.2);
    painter.setBrush(Qt::NoBrush);
    for (const QRect& cell : qAsConst(m_cells))
        painter.drawRect(cell);

    painter.setPen(QPen(foreground, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setOpacity(0.3);
    painter.drawLines(m_hourLines);
    painter.setOpacity(0.5);
    painter.drawRect(m_gridRect);
}
