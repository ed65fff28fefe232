/*
 * Scheduler action that plays a sound file. The base QSchedulerGuiAction stores one value under
 * "mediaSource", with no second key, and calls the static run with it. description turns that
 * value into list text. handleCommand answers the set and get play-sound commands by copying
 * mediaSource in and out. run hands an accepted path to whatever schedulerSoundPlayer() returns.
 */
#include "QSchedulerPlaySoundAction.h"

#include "AppLogInterface.h"
#include "IfSchedulerGuiCommands.h"
#include "KovInterface.h"
#include "SchedulerItemText.h"
#include "SchedulerSoundInterface.h"

#include <QFileInfo>

QSchedulerPlaySoundAction::QSchedulerPlaySoundAction(QSchedulerGuiActions* actions, IfSchedulerTask* task,
                                                     IfSettings* settings, IfTaskScheduler* scheduler,
                                                     const QString& id)
    : QSchedulerGuiAction(actions, task, settings, id, QStringLiteral("mediaSource"), QString(),
                          &QSchedulerPlaySoundAction::run)
{
    Q_UNUSED(scheduler);
}

QSchedulerPlaySoundAction::~QSchedulerPlaySoundAction() = default;

QString QSchedulerPlaySoundAction::description()
{
    const QString source = first();
    if (source.isEmpty())
        return schedulerItemText("(item not configured)");
    return schedulerItemText("Play sound: %1").arg(source);
}

void QSchedulerPlaySoundAction::handleCommand(IfCmdBase* cmd)
{
    answer<IfSetPlaySoundAction, IfGetPlaySoundAction>(
        cmd, [](const QSetPlaySoundActionReq& request, QString* source, QString*) { *source = request.mediaSource; },
        [](QGetPlaySoundActionRes* response, const QString& source, const QString&) {
            response->mediaSource = source;
        });
}

void QSchedulerPlaySoundAction::run(KovInterface* kov, const QString& first, const QString& second)
{
    Q_UNUSED(second);
    if (first.isEmpty())
        return;
    if (first.contains(QLatin1String("://")) || !QFileInfo(first).isFile()) {
        if (AppLogInterface* log = kov ? kov->appLog() : nullptr)
            log->write(QStringLiteral("Scheduler: sound \"%1\" is not a local file, not played").arg(first));
        return;
    }
    schedulerSoundPlayer()->play(first);
}
