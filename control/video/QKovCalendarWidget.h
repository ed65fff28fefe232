#pragma once

#include <QCalendarWidget>
#include <QDate>

// A calendar on which the operator picks one day or a range of days: a
// click starts a one-day selection, a later click on a later day extends it
// to a range, and the range's days are painted yellow.
class QKovCalendarWidget : public QCalendarWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QKovCalendarWidget)

public:
    explicit QKovCalendarWidget(QWidget* parent = nullptr);

    QDate selectionBegin() const { return m_selBegin; }
    QDate selectionEnd() const { return m_selEnd; }

public slots:
    void clearSelection();

protected:
    void paintCell(QPainter* painter, const QRect& rect, const QDate& date) const override;

private slots:
    void onClicked(const QDate& date);

private:
    QDate m_selBegin;
    QDate m_selEnd;
};
