/*
 * Implements the action that recalls a PTZ preset on a video channel a set wait after its task
 * begins. begin starts the timer with the wait and end stops it, so the recall goes out only if
 * the task stays active for the whole wait. The set and get commands change and report the
 * channel, the preset and the wait, and a set also writes them to the settings.
 */
#include "QSchedulerPtzPresetAction.h"

#include "IfCmd.h"
#include "IfSchedulerItemCommands.h"
#include "QSchedulerItems.h"
#include "QSchedulerStoredValues.h"

namespace {

const QString kPreset = QStringLiteral("preset");

} // namespace

QSchedulerPtzPresetAction::QSchedulerPtzPresetAction(IfApp* app, IfSchedulerTask* task, IfSettings* settings,
                                                     IfTaskScheduler* scheduler, const QString& id)
    : QSchedulerPtzActionBase(app, task, settings, scheduler, id)
{
    // The preset is read through the stored values with 0 as its default; the base constructor has
    // already bound the channel.
    if (m_settings)
        m_preset = QSchedulerStoredValues(app, settings, task, id).toInt(kPreset, 0);
}

QString QSchedulerPtzPresetAction::description()
{
    if (!m_channel)
        return QSchedulerItems::tr("(item not configured)");
    return QSchedulerItems::tr("Recall preset %1 on %2 after %3 sec.")
        .arg(m_preset)
        .arg(m_channel->name())
        .arg(m_wait / 1000);
}

void QSchedulerPtzPresetAction::begin()
{
    // Without a bound channel no recall is scheduled.
    if (!m_channel)
        return;
    m_timer.setMethod(this, &QSchedulerPtzPresetAction::recall);
    m_timer.start(m_wait);
}

// The end cancels what the begin scheduled: a one-shot run recalls nothing.
void QSchedulerPtzPresetAction::end()
{
    m_timer.stop();
}

void QSchedulerPtzPresetAction::recall()
{
    QSchedulerItems::recallPreset(m_app, m_channel.get(), m_preset);
}

void QSchedulerPtzPresetAction::handleCommand(IfCmdBase* cmd)
{
    if (!cmd)
        return;
    const Uuid& iid = *cmd->iid();
    if (iid == IfSetPtzPreset::IID)
        handleSet(cmd);
    else if (iid == IfGetPtzPreset::IID)
        handleGet(cmd);
}

// A recall already waiting runs with the new values, and sends nothing
// when the new channel cannot be found.
void QSchedulerPtzPresetAction::handleSet(IfCmdBase* cmd)
{
    const QIfPtr<IfSetPtzPreset> set = QIfPtr<IfSetPtzPreset>::queryFrom(cmd);
    if (!set)
        return;
    const QSetPtzPresetReq* request = cmdRequest(set.get());
    if (!bindChannel(request->videoId)) {
        set->complete(false);
        return;
    }
    // The values change only after the channel has been found; the raw wait time goes to the
    // settings, while the clamped value is used.
    m_wait = QSchedulerItems::secondsToMsecs(request->waitTime);
    m_preset = request->preset;
    if (m_settings) {
        m_settings->setValue(kVideoId, request->videoId);
        m_settings->setValue(kPreset, request->preset);
        m_settings->setValue(kWaitTime, request->waitTime);
    }
    set->complete(true);
}

void QSchedulerPtzPresetAction::handleGet(IfCmdBase* cmd)
{
    const QIfPtr<IfGetPtzPreset> get = QIfPtr<IfGetPtzPreset>::queryFrom(cmd);
    if (!get)
        return;
    QGetPtzPresetRes* response = cmdResponse(get.get());
    // The channels offered are the video channel tree of the connected devices.
    response->channels = QSchedulerItems::channelList(m_app, QStringLiteral("video"));
    response->videoId = m_videoId;
    response->preset = m_preset;
    // The wait goes back in whole seconds, the unit in which set receives it.
    response->waitTime = int(m_wait / 1000);
    get->complete(true);
}
