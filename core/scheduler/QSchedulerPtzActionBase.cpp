/*
 * Implements what the PTZ preset actions share: reading the channel name and the wait from
 * settings, binding the channel through the object manager, answering queries as an action, and
 * running a one-shot trigger as a begin followed by an end. The subclasses supply begin, end and
 * the commands, and they rebind through bindChannel, so the stored name changes only when the new
 * channel is found.
 */
#include "QSchedulerPtzActionBase.h"

#include "QSchedulerItems.h"
#include "QSchedulerStoredValues.h"
#include "QueryAnswer.h"

const QString QSchedulerPtzActionBase::kVideoId = QStringLiteral("videoId");
const QString QSchedulerPtzActionBase::kWaitTime = QStringLiteral("waitTime");

QSchedulerPtzActionBase::QSchedulerPtzActionBase(IfApp* app, IfSchedulerTask* task, IfSettings* settings,
                                                 IfTaskScheduler* scheduler, const QString& id)
    : m_app(app)
    , m_task(task)
    , m_settings(settings)
    , m_id(id)
    , m_timer(scheduler)
{
    if (m_settings) {
        m_videoId = m_settings->value(kVideoId, QString()).toString();
        const QSchedulerStoredValues stored(app, settings, task, id);
        // The stored seconds become milliseconds: 4 gives 4000, and a negative value gives 0.
        m_wait = QSchedulerItems::secondsToMsecs(stored.toInt(kWaitTime, 0));
    }
    if (!m_videoId.isEmpty())
        QSchedulerItems::bindObject(m_app, m_videoId, m_channel);
}

QSchedulerPtzActionBase::~QSchedulerPtzActionBase()
{
    // Stopping the timer keeps anything it has scheduled from running after the action is gone.
    m_timer.stop();
}

bool QSchedulerPtzActionBase::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownInterface::IID || id == IfSchedulerAction::IID || id == IfUnknownDeleteable::IID)
        return QueryAnswer::give<IfSchedulerAction>(out, this);
    return QueryAnswer::refuse(out);
}

void QSchedulerPtzActionBase::trigger(int)
{
    if (m_wait == 0)
        return;
    begin();
    end();
}

bool QSchedulerPtzActionBase::bindChannel(const QString& videoId)
{
    // bindObject resets m_channel first, so a failed bind leaves no channel while m_videoId keeps
    // the old name.
    if (!QSchedulerItems::bindObject(m_app, videoId, m_channel))
        return false;
    m_videoId = videoId;
    return true;
}
