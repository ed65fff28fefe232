/*
 * Recalls a first PTZ preset when the task begins and, through the base class's timer, a second
 * one m_wait milliseconds after the task ends. begin stops that timer, so a task that becomes
 * active again before the wait runs out never sends the return. Presets come from the item's
 * stored values at construction. Set commands replace channel, presets and wait and write them
 * back to settings. Get commands report them with the list of video channels.
 */
#include "QSchedulerPtzPresetsAction.h"

#include "IfCmd.h"
#include "IfSchedulerItemCommands.h"
#include "QSchedulerItems.h"
#include "QSchedulerStoredValues.h"

namespace {

// Settings keys of the two presets: read at construction, written by handleSet.
const QString kPreset1 = QStringLiteral("preset1");
const QString kPreset2 = QStringLiteral("preset2");

} // namespace

QSchedulerPtzPresetsAction::QSchedulerPtzPresetsAction(IfApp* app, IfSchedulerTask* task, IfSettings* settings,
                                                       IfTaskScheduler* scheduler, const QString& id)
    : QSchedulerPtzActionBase(app, task, settings, scheduler, id)
{
    // Without a settings group both presets stay 0. A stored value that is not a whole number in
    // int range is logged and also reads as 0.
    if (m_settings) {
        const QSchedulerStoredValues stored(app, settings, task, id);
        m_preset1 = stored.toInt(kPreset1, 0);
        m_preset2 = stored.toInt(kPreset2, 0);
    }
}

QString QSchedulerPtzPresetsAction::description()
{
    if (!m_channel)
        return QSchedulerItems::tr("(item not configured)");
    // The wait is kept in milliseconds and shown in whole seconds: 2500 ms shows as 2.
    return QSchedulerItems::tr("Recall preset %1 on %2. In the end recall preset %3 after %4 sec.")
        .arg(m_preset1)
        .arg(m_channel->name())
        .arg(m_preset2)
        .arg(m_wait / 1000);
}

// A return still waiting is dropped: the camera goes to the first preset.
void QSchedulerPtzPresetsAction::begin()
{
    if (!m_channel)
        return;
    m_timer.stop();
    QSchedulerItems::recallPreset(m_app, m_channel.get(), m_preset1);
}

void QSchedulerPtzPresetsAction::end()
{
    // Nothing is recalled here. The second preset follows only after m_wait ms, through
    // recallReturn, and only if begin does not stop the timer first.
    m_timer.setMethod(this, &QSchedulerPtzPresetsAction::recallReturn);
    m_timer.start(m_wait);
}

void QSchedulerPtzPresetsAction::recallReturn()
{
    QSchedulerItems::recallPreset(m_app, m_channel.get(), m_preset2);
}

void QSchedulerPtzPresetsAction::handleCommand(IfCmdBase* cmd)
{
    if (!cmd)
        return;
    // Commands other than the Set and Get preset commands are ignored and not completed here.
    const Uuid& iid = *cmd->iid();
    if (iid == IfSetPtzPresets::IID)
        handleSet(cmd);
    else if (iid == IfGetPtzPresets::IID)
        handleGet(cmd);
}

// A return already waiting runs with the new values, and sends nothing
// when the new channel cannot be found.
void QSchedulerPtzPresetsAction::handleSet(IfCmdBase* cmd)
{
    const QIfPtr<IfSetPtzPresets> set = QIfPtr<IfSetPtzPresets>::queryFrom(cmd);
    if (!set)
        return;
    const QSetPtzPresetsReq* request = cmdRequest(set.get());
    // A videoId that binds no channel fails the command before presets, wait or settings change.
    if (!bindChannel(request->videoId)) {
        set->complete(false);
        return;
    }
    // The request's wait is in seconds and is kept in milliseconds for the timer: 5 becomes 5000.
    // Settings get the seconds as received.
    m_wait = QSchedulerItems::secondsToMsecs(request->waitTime);
    m_preset1 = request->preset1;
    m_preset2 = request->preset2;
    if (m_settings) {
        m_settings->setValue(kVideoId, request->videoId);
        m_settings->setValue(kPreset1, request->preset1);
        m_settings->setValue(kPreset2, request->preset2);
        m_settings->setValue(kWaitTime, request->waitTime);
    }
    set->complete(true);
}

void QSchedulerPtzPresetsAction::handleGet(IfCmdBase* cmd)
{
    const QIfPtr<IfGetPtzPresets> get = QIfPtr<IfGetPtzPresets>::queryFrom(cmd);
    if (!get)
        return;
    QGetPtzPresetsRes* response = cmdResponse(get.get());
    // The response pairs the present choice with the list of video channels to choose from.
    response->channels = QSchedulerItems::channelList(m_app, QStringLiteral("video"));
    response->videoId = m_videoId;
    response->preset1 = m_preset1;
    response->preset2 = m_preset2;
    // Reported in whole seconds, the unit handleSet receives.
    response->waitTime = int(m_wait / 1000);
    get->complete(true);
}
