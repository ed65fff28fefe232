/*
 * Implements the scheduler action that makes an audio channel current. The base gets the type
 * "audio" and the static run, which hands the stored channel id to the current-item interface.
 * handleCommand answers the configuration dialog's set and get commands, the get reply also
 * carrying the connected devices' audio channels. description looks the id up in core to show the
 * channel's name.
 */
#include "QSchedulerAudioAction.h"

#include "CoreObject.h"
#include "CurrentItemInterface.h"
#include "IfAudioChannel.h"
#include "IfDeviceManager.h"
#include "IfSchedulerGuiCommands.h"
#include "KovInterface.h"
#include "SchedulerItemText.h"

#include <QDomDocument>
#include <QTextStream>

namespace {

// The audio channels of every connected device, as the XML text of one
// element "item".
QString connectedAudioChannels(IfApp* app)
{
    // The element lives in this document; with no app or device manager it stays empty and the
    // text is a bare "item" element.
    QDomDocument document;
    QDomNode element = document.createElement(QStringLiteral("item"));
    if (IfDeviceManager* devices = app ? app->deviceManager() : nullptr)
        devices->channelTree(QString(), QStringLiteral("audio"), element, 3);
    QString text;
    QTextStream stream(&text, QIODevice::WriteOnly);
    element.save(stream, 0);
    // Flushed before the return, since the stream may still hold text that has not reached the
    // string.
    stream.flush();
    return text;
}

} // namespace

QSchedulerAudioAction::QSchedulerAudioAction(QSchedulerGuiActions* actions, IfSchedulerTask* task,
                                             IfSettings* settings, IfTaskScheduler* scheduler,
                                             const QString& id)
    : QSchedulerGuiAction(actions, task, settings, id, QStringLiteral("audio"), QString(), &QSchedulerAudioAction::run)
{
    Q_UNUSED(scheduler);
}

QSchedulerAudioAction::~QSchedulerAudioAction() = default;

QString QSchedulerAudioAction::description()
{
    const QString audio = first();
    if (audio.isEmpty())
        return schedulerItemText("(item not configured)");
    // An id that core no longer resolves reads as not configured too.
    QIfPtr<IfAudioChannel> channel = queryCoreObject<IfAudioChannel>(m_kov ? m_kov->app() : nullptr, audio);
    if (!channel)
        return schedulerItemText("(item not configured)");
    return schedulerItemText("Set audio channel to: %1").arg(channel->name());
}

void QSchedulerAudioAction::handleCommand(IfCmdBase* cmd)
{
    IfApp* app = m_kov ? m_kov->app() : nullptr;
    answer<IfSetAudioAction, IfGetAudioAction>(
        cmd, [](const QSetAudioActionReq& request, QString* audio, QString*) { *audio = request.audio; },
        [app](QGetAudioActionRes* response, const QString& audio, const QString&) {
            response->channels = connectedAudioChannels(app);
            response->audio = audio;
        });
}

// Static: it works only from the root passed in, and an empty first value leaves the current
// channel as it was.
void QSchedulerAudioAction::run(KovInterface* kov, const QString& first, const QString& second)
{
    Q_UNUSED(second);
    if (first.isEmpty())
        return;
    if (CurrentItemInterface* current = kov ? kov->currentItem() : nullptr)
        current->setAudioChannel(first);
}
