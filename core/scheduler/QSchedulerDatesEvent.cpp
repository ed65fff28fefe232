/*
 * Keeps the item active while the wall clock lies in [begin, end). A repeating check reads the
 * clock, tells the task only when the state changes and reschedules itself until it sees the end.
 * The range comes from stored settings at construction and from Set commands, which also store it,
 * and Get reports it back. A range whose end is not after its begin never starts checks, so the
 * item stays inactive.
 */
#include "QSchedulerDatesEvent.h"

#include "IfCmd.h"
#include "IfSchedulerItemCommands.h"
#include "IfSchedulerTask.h"
#include "QSchedulerItems.h"
#include "QSchedulerStoredValues.h"
#include "QSchedulerWallClock.h"
#include "QueryAnswer.h"

#include <QDateTime>

namespace {

const QString kBeginTime = QStringLiteral("beginTime");
const QString kEndTime = QStringLiteral("endTime");

// Shows only the local calendar day of an instant, so the description leaves out the time of day
// of either bound.
QString localDate(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime).date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QSchedulerDatesEvent::QSchedulerDatesEvent(IfApp* app, IfSchedulerTask* task, IfSettings* settings,
                                           IfTaskScheduler* scheduler, const QString& id)
    : m_app(app)
    , m_task(task)
    , m_settings(settings)
    , m_id(id)
    , m_timer(scheduler)
{
    if (m_settings) {
        const QSchedulerStoredValues stored(app, settings, task, id);
        m_beginTime = stored.toLongLong(kBeginTime, 0);
        m_endTime = stored.toLongLong(kEndTime, 0);
    }
    // Unset values read as 0, and 0 > 0 is false, so an unconfigured item schedules no check.
    // Otherwise the first check comes after FirstCheckMsecs, and the item stays inactive until
    // then.
    if (m_endTime > m_beginTime)
        startChecks(FirstCheckMsecs);
}

QSchedulerDatesEvent::~QSchedulerDatesEvent()
{
    m_timer.stop();
}

bool QSchedulerDatesEvent::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownInterface::IID || id == IfSchedulerEvent::IID || id == IfUnknownDeleteable::IID)
        return QueryAnswer::give<IfSchedulerEvent>(out, this);
    return QueryAnswer::refuse(out);
}

QString QSchedulerDatesEvent::description()
{
    // Either bound at 0 counts as unconfigured, even when a stored range truly begins at the
    // epoch.
    if (m_beginTime == 0 || m_endTime == 0)
        return QSchedulerItems::tr("(item not configured)");
    return QSchedulerItems::tr("Date is between %1 and %2").arg(localDate(m_beginTime), localDate(m_endTime));
}

void QSchedulerDatesEvent::startChecks(qint64 delayMs)
{
    m_timer.setMethod(this, &QSchedulerDatesEvent::onDateCheck);
    m_timer.start(delayMs);
}

void QSchedulerDatesEvent::onDateCheck()
{
    const qint64 now = QSchedulerWallClock::now();
    // Example with begin 1000 and end 5000: at now 500 the item is inactive and checked again in
    // 30 s. At 1000 it becomes active. At 5000 it drops and no further check is scheduled.
    if (now >= m_endTime) {
        // Final: a clock set back later does not bring the range back.
        setActive(false);
        return;
    }
    setActive(now >= m_beginTime);
    startChecks(CheckPeriodMsecs);
}

void QSchedulerDatesEvent::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    // The task hears only of changes, not of every check.
    if (m_task)
        m_task->update(this);
}

void QSchedulerDatesEvent::handleCommand(IfCmdBase* cmd)
{
    if (!cmd)
        return;
    const Uuid& iid = *cmd->iid();
    if (iid == IfSetTaskDates::IID)
        handleSet(cmd);
    else if (iid == IfGetTaskDates::IID)
        handleGet(cmd);
}

// The item keeps its state until the first check of the new range, which
// tells the task of a change; a range that can never hold ends it at once,
// as no check would come to do so.
void QSchedulerDatesEvent::handleSet(IfCmdBase* cmd)
{
    const QIfPtr<IfSetTaskDates> set = QIfPtr<IfSetTaskDates>::queryFrom(cmd);
    if (!set)
        return;
    const QSetTaskDatesReq* request = cmdRequest(set.get());
    m_beginTime = request->begin;
    m_endTime = request->end;
    if (m_settings) {
        m_settings->setValue(kBeginTime, qlonglong(m_beginTime));
        m_settings->setValue(kEndTime, qlonglong(m_endTime));
    }
    // Stopping first drops any pending check of the old range before the new range is scheduled or
    // ended. The Set completes as successful whatever range it carries.
    m_timer.stop();
    if (m_endTime > m_beginTime)
        startChecks(FirstCheckMsecs);
    else
        setActive(false);
    set->complete(true);
}

void QSchedulerDatesEvent::handleGet(IfCmdBase* cmd)
{
    const QIfPtr<IfGetTaskDates> get = QIfPtr<IfGetTaskDates>::queryFrom(cmd);
    if (!get)
        return;
    QGetTaskDatesRes* response = cmdResponse(get.get());
    response->begin = m_beginTime;
    response->end = m_endTime;
    get->complete(true);
}
