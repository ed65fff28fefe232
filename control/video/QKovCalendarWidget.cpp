/*
 * Draws the calendar's own cells and keeps a selection of one day or a run of days from the
 * operator's clicks. paintCell reads the two dates that onClicked and clearSelection write, and
 * updateCells repaints after each change.
 */
#include "QKovCalendarWidget.h"

#include <QPainter>
#include <QTextCharFormat>

QKovCalendarWidget::QKovCalendarWidget(QWidget* parent)
    : QCalendarWidget(parent)
{
    connect(this, &QCalendarWidget::clicked, this, &QKovCalendarWidget::onClicked);
    // Weekend names look like working days.
    QTextCharFormat weekend;
    weekend.setForeground(palette().brush(foregroundRole()));
    setWeekdayTextFormat(Qt::Saturday, weekend);
    setWeekdayTextFormat(Qt::Sunday, weekend);
}

void QKovCalendarWidget::clearSelection()
{
    m_selBegin = QDate();
    m_selEnd = QDate();
    updateCells();
}

// Example: with 3rd..3rd selected, a click on the 7th makes 3rd..7th. A later click on the 5th
// starts over at 5th..5th, since a range is already held. With one day selected, a click on an
// earlier day moves the selection there, and a click on the same day changes nothing.
void QKovCalendarWidget::onClicked(const QDate& date)
{
    const bool empty = !m_selBegin.isValid();
    const bool range = !empty && m_selBegin != m_selEnd;
    if (empty || range || date < m_selBegin) {
        m_selBegin = date;
        m_selEnd = date;
    } else if (date > m_selEnd) {
        m_selEnd = date;
    }
    updateCells();
}

void QKovCalendarWidget::paintCell(QPainter* painter, const QRect& rect, const QDate& date) const
{
    QColor background = palette().color(backgroundRole());
    QColor text = palette().color(foregroundRole());
    // An invalid begin means no selection. onClicked never lets the end fall before the begin, so
    // this test covers exactly the selected days.
    if (m_selBegin.isValid() && m_selBegin <= date && date <= m_selEnd)
        background = Qt::yellow;
    // Days outside the allowed dates are still drawn, but faded to about a quarter alpha.
    if (date < minimumDate() || date > maximumDate())
        text.setAlpha(64);
    // save and restore leave the painter's pen as it was for whatever paints next.
    painter->save();
    painter->fillRect(rect, background);
    painter->setPen(text);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}
