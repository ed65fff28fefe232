/*
 * Watches a video channel's motion bits through a window mask and holds once motion, or its
 * absence, has lasted the activation time. Reports from the channel arrive through m_callbacks at
 * onMotionChanged. When the condition holds, a countdown starts on m_timer, and its timeout sets
 * the item active. When the condition breaks, the countdown is cancelled and the item drops.
 * m_countdownRunning and m_active keep a second countdown from starting while one runs or while
 * the item holds. setActive tells the task only on a real change. The set command rebinds the
 * channel and stores its values; the get command reports them.
 */
#include "QSchedulerVideoMotionEvent.h"

#include "IfCmd.h"
#include "IfSchedulerItemCommands.h"
#include "IfSchedulerTask.h"
#include "IfTaskScheduler.h"
#include "QSchedulerItems.h"
#include "QSchedulerStoredValues.h"
#include "QueryAnswer.h"

namespace {

const QString kActivationTime = QStringLiteral("activationTime");
const QString kVideoId = QStringLiteral("videoId");
const QString kWindowMask = QStringLiteral("windowMask");

} // namespace

QSchedulerVideoMotionEvent::QSchedulerVideoMotionEvent(IfApp* app, IfSchedulerTask* task, IfSettings* settings,
                                                       IfTaskScheduler* scheduler, const QString& id)
    : m_motionMode(!id.contains(QLatin1String("VideoNoMotion")))
    , m_app(app)
    , m_task(task)
    , m_callbacks(scheduler)
    , m_settings(settings)
    , m_id(id)
    , m_timer(scheduler)
{
    if (m_settings) {
        const QSchedulerStoredValues stored(app, settings, task, id);
        // The activation time is stored in seconds and kept here in milliseconds.
        m_activationTime = QSchedulerItems::secondsToMsecs(stored.toInt(kActivationTime, 0));
        m_videoId = m_settings->value(kVideoId, QString()).toString();
        m_windowMask = stored.toUInt(kWindowMask, 0u);
    }
    // Watching starts only if a stored video id names an object that bindObject can bind into
    // m_channel; otherwise the item stays unconfigured.
    if (!m_videoId.isEmpty() && QSchedulerItems::bindObject(m_app, m_videoId, m_channel))
        watch();
}

QSchedulerVideoMotionEvent::~QSchedulerVideoMotionEvent()
{
    m_timer.stop();
    // Disconnected so the channel's reports stop reaching the deleted object.
    m_callbacks.disconnectAll();
}

bool QSchedulerVideoMotionEvent::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownInterface::IID || id == IfSchedulerEvent::IID || id == IfUnknownDeleteable::IID)
        return QueryAnswer::give<IfSchedulerEvent>(out, this);
    return QueryAnswer::refuse(out);
}

QString QSchedulerVideoMotionEvent::description()
{
    if (!m_channel)
        return QSchedulerItems::tr("(item not configured)");
    const char* text = m_motionMode ? "Motion lasting more than %1 sec detected on %2."
                                    : "No motion for at least %1 sec detected on %2.";
    // The activation time is shown in whole seconds, the unit it is set in.
    return QSchedulerItems::tr(text).arg(m_activationTime / 1000).arg(m_channel->name());
}

void QSchedulerVideoMotionEvent::watch()
{
    // Any earlier connection is dropped first, so rebinding never delivers each report twice.
    m_callbacks.disconnectAll();
    m_callbacks.connect(m_channel->motionNotify(), this, &QSchedulerVideoMotionEvent::onMotionChanged);
    // No motion may hold already and would never be reported; motion is
    // only counted from its first report.
    if (!m_motionMode && conditionHolds())
        startCountdown();
}

bool QSchedulerVideoMotionEvent::conditionHolds()
{
    // Worked example: motion() 0b0101 with mask 0b0100 gives 0b0100, which means motion; with mask
    // 0b0010 it gives 0, which means no motion. A zero mask never sees motion, so a motion item
    // never holds and a no-motion item always does.
    const bool motion = (quint32(m_channel->motion()) & m_windowMask) != 0;
    return m_motionMode ? motion : !motion;
}

void QSchedulerVideoMotionEvent::startCountdown()
{
    m_timer.setMethod(this, &QSchedulerVideoMotionEvent::onMotionTimeout);
    m_timer.start(m_activationTime);
    m_countdownRunning = true;
}

void QSchedulerVideoMotionEvent::onMotionChanged()
{
    if (!m_channel)
        return;
    if (conditionHolds()) {
        // A countdown that runs is not restarted by further reports.
        if (!m_countdownRunning && !m_active)
            startCountdown();
        return;
    }
    // The condition broke: the countdown is cancelled and the item drops, whether or not it was
    // active.
    m_timer.stop();
    m_countdownRunning = false;
    setActive(false);
}

void QSchedulerVideoMotionEvent::onMotionTimeout()
{
    // Only the timer's own timeout sets the item active, so the condition must have held for the
    // whole activation time.
    m_countdownRunning = false;
    setActive(true);
}

void QSchedulerVideoMotionEvent::setActive(bool active)
{
    // Repeated calls with the same state do not reach the task.
    if (m_active == active)
        return;
    m_active = active;
    if (m_task)
        m_task->update(this);
}

void QSchedulerVideoMotionEvent::handleCommand(IfCmdBase* cmd)
{
    if (!cmd)
        return;
    const Uuid& iid = *cmd->iid();
    if (iid == IfSetVideoMotionEvent::IID)
        handleSet(cmd);
    else if (iid == IfGetVideoMotionEvent::IID)
        handleGet(cmd);
}

// The task is told when the item drops, as for the other watching items:
// its actions would stay begun otherwise, with nothing left to end them.
void QSchedulerVideoMotionEvent::handleSet(IfCmdBase* cmd)
{
    const QIfPtr<IfSetVideoMotionEvent> set = QIfPtr<IfSetVideoMotionEvent>::queryFrom(cmd);
    if (!set)
        return;
    const QSetVideoMotionEventReq* request = cmdRequest(set.get());
    // The old binding is torn down completely before the new channel is tried. A failed bind
    // leaves the item unbound and inactive, with its earlier stored values untouched.
    m_callbacks.disconnectAll();
    m_channel.reset();
    m_timer.stop();
    m_countdownRunning = false;
    setActive(false);
    if (!QSchedulerItems::bindObject(m_app, request->video, m_channel)) {
        set->complete(false);
        return;
    }
    // The request gives seconds, as in settings; only the in-memory copy is converted.
    m_activationTime = QSchedulerItems::secondsToMsecs(request->activationTime);
    m_videoId = request->video;
    m_windowMask = quint32(request->windowMask);
    // watch() may start a no-motion countdown at once for the new channel.
    watch();
    if (m_settings) {
        // Settings store the request's seconds, matching what the constructor reads back.
        m_settings->setValue(kActivationTime, request->activationTime);
        m_settings->setValue(kVideoId, request->video);
        m_settings->setValue(kWindowMask, m_windowMask);
    }
    set->complete(true);
}

void QSchedulerVideoMotionEvent::handleGet(IfCmdBase* cmd)
{
    const QIfPtr<IfGetVideoMotionEvent> get = QIfPtr<IfGetVideoMotionEvent>::queryFrom(cmd);
    if (!get)
        return;
    QGetVideoMotionEventRes* response = cmdResponse(get.get());
    response->channels = QSchedulerItems::channelList(m_app, QStringLiteral("video"));
    response->video = m_videoId;
    // Milliseconds are turned back into the seconds the set command took.
    response->activationTime = int(m_activationTime / 1000);
    response->windowMask = int(m_windowMask);
    get->complete(true);
}
