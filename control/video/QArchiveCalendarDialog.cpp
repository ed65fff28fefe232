/*
 * Builds a fixed-size calendar dialog with a clear-selection button beside OK and Cancel, and
 * turns the calendar's selected days into millisecond bounds. setRange limits the selectable days;
 * beginTime and endTime read the selection at call time, each giving 0 when the calendar has no
 * selected day at that end.
 */
#include "QArchiveCalendarDialog.h"

#include "QKovCalendarWidget.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

QArchiveCalendarDialog::QArchiveCalendarDialog(QWidget* parent)
    : QDialog(parent)
{
    // Names the dialog only when it has no name yet.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QArchiveCalendarDialog"));
    resize(265, 204);
    // The maximum equals the starting size, so the dialog cannot grow.
    setMaximumSize(265, 204);
    setWindowIcon(QIcon(QStringLiteral(":/icons/calendar.png")));
    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_verticalLayout->setSpacing(6);
    m_verticalLayout->setContentsMargins(11, 11, 11, 11);
    m_calendarWidget = new QKovCalendarWidget(this);
    m_calendarWidget->setObjectName(QStringLiteral("calendarWidget"));
    m_calendarWidget->setFirstDayOfWeek(Qt::Monday);
    m_calendarWidget->setGridVisible(true);
    m_calendarWidget->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_verticalLayout->addWidget(m_calendarWidget);
    m_horizontalLayout = new QHBoxLayout();
    m_horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_horizontalLayout->setSpacing(6);
    m_toolButton = new QToolButton(this);
    m_toolButton->setObjectName(QStringLiteral("toolButton"));
    m_toolButton->setAutoRaise(true);
    m_horizontalLayout->addWidget(m_toolButton);
    m_buttonBox = new QDialogButtonBox(this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_horizontalLayout->addWidget(m_buttonBox);
    m_verticalLayout->addLayout(m_horizontalLayout);

    setWindowTitle(tr("Select range :"));
    m_toolButton->setText(tr("Clear selection"));
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_toolButton, &QToolButton::released, m_calendarWidget, &QKovCalendarWidget::clearSelection);
    // Also connects any slot named on_<object>_<signal> to the child objects named above.
    QMetaObject::connectSlotsByName(this);
}

void QArchiveCalendarDialog::setRange(qint64 minTime, qint64 maxTime)
{
    if (minTime <= 0 || maxTime <= 0)
        return;
    // Both ends are read as local dates; the maximum is widened by one day.
    m_calendarWidget->setDateRange(QDateTime::fromMSecsSinceEpoch(minTime).date(),
                                   QDateTime::fromMSecsSinceEpoch(maxTime).date().addDays(1));
}

qint64 QArchiveCalendarDialog::beginTime() const
{
    const QDate day = m_calendarWidget->selectionBegin();
    return day.isValid() ? QDateTime(day, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch() : 0;
}

qint64 QArchiveCalendarDialog::endTime() const
{
    // The whole last day, its last second included.
    const QDate day = m_calendarWidget->selectionEnd();
    return day.isValid() ? QDateTime(day, QTime(23, 59, 59, 999), Qt::LocalTime).toMSecsSinceEpoch() : 0;
}
