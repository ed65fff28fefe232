#include "QFramePacer.h"

#include "IfTaskScheduler.h"
#include "QCoreClock.h"
#include "QCoreTaskMethod.h"
#include "QKovArchivePlayer.h"

QFramePacer::QFramePacer(QKovArchivePlayer* owner, IfTaskScheduler* scheduler)
    : m_owner(owner)
    , m_scheduler(scheduler)
{
}

QFramePacer::~QFramePacer()
{
    dropTask();
}

void QFramePacer::anchor(qint64 streamTime, qint64 clockTime)
{
    m_refStream = streamTime;
    m_refClock = clockTime;
}

void QFramePacer::clearAnchor()
{
    m_refStream = 0;
    m_refClock = 0;
    m_heldBack = false;
}

void QFramePacer::dropTask()
{
    if (!m_task)
        return;
    m_task->cancel();
    m_task->decRef();
    m_task = nullptr;
}

qint64 QFramePacer::delay(qint64 next, qint64 now) const
{
    if (m_divisor == 0)
        return 0;
    // Truncating toward zero: backward play turns falling stream times into
    // growing clock times.
    const qint64 elapsed = (next - m_refStream) / m_divisor;
    const qint64 wait = m_refClock + elapsed - now;
    return qBound<qint64>(0, wait, kMaxDelayMs);
}

bool QFramePacer::schedule(qint64 next)
{
    if (m_refStream == 0 || !m_scheduler)
        return false;
    if (!m_task) {
        m_task = new QCoreTaskMethod<QKovArchivePlayer>(m_owner, &QKovArchivePlayer::tick);
        m_task->incRef();
    }
    // The queue takes its own reference to the task.
    if (m_divisor == 0)
        return m_scheduler->post(m_task);
    const qint64 wait = delay(next, now());
    m_heldBack = wait >= kMaxDelayMs;
    return m_scheduler->postDelayed(wait, m_task);
}

bool QFramePacer::takeHeldBack()
{
    const bool heldBack = m_heldBack;
    m_heldBack = false;
    return heldBack;
}

qint64 QFramePacer::now()
{
    // Intervals only: the wall clock may be set back or forward meanwhile.
    return QCoreClock::now();
}
