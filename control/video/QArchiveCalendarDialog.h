#pragma once

#include <QDialog>

class QDialogButtonBox;
class QHBoxLayout;
class QKovCalendarWidget;
class QToolButton;
class QVBoxLayout;

// The dialog in which the operator picks a day or a range of days as the
// new map range of an archive player.
class QArchiveCalendarDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(QArchiveCalendarDialog)

public:
    explicit QArchiveCalendarDialog(QWidget* parent = nullptr);

    // Offers the local days from minTime's to the day after maxTime's; both
    // must be > 0, else the calendar keeps its own range.
    void setRange(qint64 minTime, qint64 maxTime);
    // The first chosen day's start in local time, ms since 1970 UTC; 0 without.
    qint64 beginTime() const;
    // The last chosen day's last millisecond in local time; 0 without.
    qint64 endTime() const;

    QKovCalendarWidget* calendar() const { return m_calendarWidget; }

private:
    QVBoxLayout* m_verticalLayout;
    QKovCalendarWidget* m_calendarWidget;
    QHBoxLayout* m_horizontalLayout;
    QToolButton* m_toolButton;
    QDialogButtonBox* m_buttonBox;
};
