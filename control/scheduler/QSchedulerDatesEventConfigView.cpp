/*
 * The date range dialog of a scheduler dates event: two calendar pickers for the start and end
 * day, filled from "GetTaskDates" and sent back with "SetTaskDates" for the task and event the
 * base view holds. The start picker keeps midnight and the end picker keeps 23:59:59, so a range
 * covers both whole days. Changing the start's date raises the end's minimum to that day. Values
 * travel as milliseconds since the epoch, read and shown in local time.
 */
#include "QSchedulerDatesEventConfigView.h"

#include "IfSchedulerItemCommands.h"

#include <QDateTimeEdit>
#include <QDebug>
#include <QVBoxLayout>

namespace {

const QDate kFirstDay(2012, 6, 1);
const QTime kDayStart(0, 0, 0);
const QTime kDayEnd(23, 59, 59);

// The picker shows only the date but keeps `timeOfDay` in its value, so every saved value is that
// day at the given time; both the minimum and the first value are the fixed first day at that
// time.
QDateTimeEdit* makeDateEdit(QWidget* parent, const char* name, const QTime& timeOfDay)
{
    auto* edit = new QDateTimeEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    edit->setMinimumDateTime(QDateTime(kFirstDay, timeOfDay));
    edit->setDateTime(QDateTime(kFirstDay, timeOfDay));
    return edit;
}

// No stored value (0) shows today at the picker's time of day. A stored
// start before the picker's fixed first day lowers that minimum instead of
// being raised to it, so that loading and saving never move a stored start;
// the end's minimum follows the start's day.
void showStored(QDateTimeEdit* edit, qint64 ms, bool lowerMinimum)
{
    if (ms == 0) {
        edit->setDate(QDate::currentDate());
        return;
    }
    const QDateTime value = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    if (lowerMinimum && value < edit->minimumDateTime())
        edit->setMinimumDateTime(value);
    edit->setDateTime(value);
}

} // namespace

QSchedulerDatesEventConfigView::QSchedulerDatesEventConfigView(KovInterface* kov, const QString& viewName,
                                                               LocalSettingsInterface* local,
                                                               GlobalSettingsInterface* global,
                                                               const QVariantHash& context, QWidget* parent)
    : QSchedulerItemConfigView(kov, viewName, local, global, context, parent)
{
    setObjectName(QStringLiteral("QSchedulerDatesEventConfigView"));
    setWindowTitle(text("Date range"));
    setFixedSize(182, 139);
    QVBoxLayout* layout = makeFormLayout();
    m_form.beginEdit = makeDateEdit(this, "beginEdit", kDayStart);
    m_form.endEdit = makeDateEdit(this, "endEdit", kDayEnd);
    layout->addLayout(makeRow("Start date:", "label", m_form.beginEdit));
    layout->addLayout(makeRow("End date:", "label_2", m_form.endEdit));
    addButtonRow(layout, &QSchedulerDatesEventConfigView::configureEvent);
    // Only the start's date is watched, since only it bounds the other picker.
    connect(m_form.beginEdit, &QDateTimeEdit::dateChanged, this, &QSchedulerDatesEventConfigView::startDateChanged);
}

QSchedulerDatesEventConfigView::~QSchedulerDatesEventConfigView() = default;

void QSchedulerDatesEventConfigView::startDateChanged(const QDate& date)
{
    // The end picker's minimum moves to the last second of the start's day, so no end before the
    // start can be picked.
    m_form.endEdit->setMinimumDateTime(QDateTime(date, kDayEnd));
}

void QSchedulerDatesEventConfigView::logDates() const
{
    qDebug() << "Begin time:" << m_form.beginEdit->dateTime().toString();
    qDebug() << "End time:" << m_form.endEdit->dateTime().toString();
}

void QSchedulerDatesEventConfigView::loadConfig()
{
    loadItem<IfGetTaskDates>(
        "GetTaskDates",
        [this](QGetTaskDatesReq& request) {
            request.taskId = m_taskId;
            request.eventId = m_itemId;
        },
        [this](const QGetTaskDatesRes& response) {
            // The start is shown first, so its date change has already moved the end's minimum
            // before the stored end is shown against it.
            showStored(m_form.beginEdit, response.begin, true);
            qDebug() << "Begin time:" << m_form.beginEdit->dateTime().toString();
            showStored(m_form.endEdit, response.end, false);
            qDebug() << "End time:" << m_form.endEdit->dateTime().toString();
        });
}

void QSchedulerDatesEventConfigView::configureEvent()
{
    logDates();
    saveItem<IfSetTaskDates>("SetTaskDates", [this](QSetTaskDatesReq& request) {
        request.taskId = m_taskId;
        request.eventId = m_itemId;
        // Each picker's local date and time is turned into epoch milliseconds, the same form that
        // loading reads back.
        request.begin = m_form.beginEdit->dateTime().toMSecsSinceEpoch();
        request.end = m_form.endEdit->dateTime().toMSecsSinceEpoch();
    });
}
