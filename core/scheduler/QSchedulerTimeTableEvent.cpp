/*
 * Keeps a weekly table of quarter hours in local time and holds while the current quarter hour is
 * ticked. The table and title are read from settings at construction, where `*this` also starts
 * its checks. Each check reads the wall clock, maps it to a table entry through slotAt, and tells
 * the task only when the held state flips; it then schedules the next check after m_checkPeriod.
 * The set command stores a new table and title and restarts the checks within a second; the get
 * command copies them back.
 */
#include "QSchedulerTimeTableEvent.h"

#include "IfCmd.h"
#include "IfSchedulerItemCommands.h"
#include "IfSchedulerTask.h"
#include "QSchedulerItems.h"
#include "QSchedulerStoredValues.h"
#include "QSchedulerWallClock.h"
#include "QueryAnswer.h"

#include <QDateTime>

namespace {

// Settings keys; the week is stored as a bit array and the title as text.
const QString kWeek = QStringLiteral("week");
const QString kTitle = QStringLiteral("title");

} // namespace

QSchedulerTimeTableEvent::QSchedulerTimeTableEvent(IfApp* app, IfSchedulerTask* task, IfSettings* settings,
                                                   IfTaskScheduler* scheduler, const QString& id)
    : m_app(app)
    , m_task(task)
    , m_settings(settings)
    , m_title(QSchedulerItems::tr("Time table"))
    , m_id(id)
    , m_timer(scheduler)
    , m_week(kSchedulerWeekSlots)
{
    // Without settings the week stays all clear and the title keeps its translated default.
    if (m_settings) {
        // A stored week of another size would be read past its end: it is
        // cut or padded with clear quarter hours.
        m_week = QSchedulerStoredValues(app, settings, task, id).toBits(kWeek, kSchedulerWeekSlots);
        m_title = m_settings->value(kTitle, m_title).toString();
    }
    // The first check comes after FirstCheckMsecs, not a full period, so the state is known soon
    // after creation.
    startChecks(FirstCheckMsecs);
}

QSchedulerTimeTableEvent::~QSchedulerTimeTableEvent()
{
    // Stopped first so no pending check calls into the deleted object.
    m_timer.stop();
}

bool QSchedulerTimeTableEvent::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownInterface::IID || id == IfSchedulerEvent::IID || id == IfUnknownDeleteable::IID)
        return QueryAnswer::give<IfSchedulerEvent>(out, this);
    return QueryAnswer::refuse(out);
}

int QSchedulerTimeTableEvent::slotAt(qint64 msecs)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
    if (!local.isValid())
        return -1;
    const QTime time = local.time();
    // Worked example: Wednesday 10:37 local is ISO day 3, so (3 - 1) * 96 + 10 * 4 + 37 / 15 = 192
    // + 40 + 2 = 234. Entries run from 0 (Monday 00:00) to 671 (Sunday 23:45).
    return (local.date().dayOfWeek() - 1) * 96 + time.hour() * 4 + time.minute() / 15;
}

void QSchedulerTimeTableEvent::startChecks(qint64 delayMs)
{
    m_timer.setMethod(this, &QSchedulerTimeTableEvent::onTimeTableCheck);
    m_timer.start(delayMs);
}

void QSchedulerTimeTableEvent::onTimeTableCheck()
{
    const int slot = slotAt(QSchedulerWallClock::now());
    // A negative or out-of-range entry counts as not ticked, so the item drops rather than reading
    // past the table.
    const bool ticked = slot >= 0 && slot < m_week.size() && m_week.testBit(slot);
    if (ticked != m_active) {
        m_active = ticked;
        if (m_task)
            m_task->update(this);
    }
    // Each check schedules the next one, so checks go on every 30 s for the item's life.
    startChecks(m_checkPeriod);
}

void QSchedulerTimeTableEvent::handleCommand(IfCmdBase* cmd)
{
    if (!cmd)
        return;
    const Uuid& iid = *cmd->iid();
    if (iid == IfSetTimeTable::IID)
        handleSet(cmd);
    else if (iid == IfGetTimeTable::IID)
        handleGet(cmd);
}

// The item keeps its state until the first check of the new table, which
// tells the task of a change. Cleared silently, an item whose quarter hour
// is no longer ticked would leave the task's actions begun.
void QSchedulerTimeTableEvent::handleSet(IfCmdBase* cmd)
{
    const QIfPtr<IfSetTimeTable> set = QIfPtr<IfSetTimeTable>::queryFrom(cmd);
    if (!set)
        return;
    const QSetTimeTableReq* request = cmdRequest(set.get());
    m_title = request->title;
    // Exactly kSchedulerWeekSlots entries are copied, whatever the stored table held before.
    for (int slot = 0; slot < kSchedulerWeekSlots; ++slot)
        m_week.setBit(slot, request->week[size_t(slot)]);
    if (m_settings) {
        m_settings->setValue(kTitle, m_title);
        m_settings->setValue(kWeek, m_week);
    }
    // The pending 30 s check is replaced by one within FirstCheckMsecs, so the new table takes
    // effect promptly.
    m_timer.stop();
    startChecks(FirstCheckMsecs);
    set->complete(true);
}

void QSchedulerTimeTableEvent::handleGet(IfCmdBase* cmd)
{
    const QIfPtr<IfGetTimeTable> get = QIfPtr<IfGetTimeTable>::queryFrom(cmd);
    if (!get)
        return;
    QGetTimeTableRes* response = cmdResponse(get.get());
    response->title = m_title;
    for (int slot = 0; slot < kSchedulerWeekSlots; ++slot)
        response->week[size_t(slot)] = m_week.testBit(slot);
    get->complete(true);
}
