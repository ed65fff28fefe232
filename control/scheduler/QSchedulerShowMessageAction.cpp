/*
 * Scheduler action that shows a message through the message center. The base action stores
 * "message" and "action" and calls the static run with them. handleCommand copies both from a
 * set-message request and into a get-message reply, the same pair that the message dialog edits.
 */
#include "QSchedulerShowMessageAction.h"

#include "IfSchedulerGuiCommands.h"
#include "KovInterface.h"
#include "MessageCenterInterface.h"
#include "SchedulerItemText.h"

QSchedulerShowMessageAction::QSchedulerShowMessageAction(QSchedulerGuiActions* actions, IfSchedulerTask* task,
                                                         IfSettings* settings, IfTaskScheduler* scheduler,
                                                         const QString& id)
    : QSchedulerGuiAction(actions, task, settings, id, QStringLiteral("message"), QStringLiteral("action"),
                          &QSchedulerShowMessageAction::run)
{
    Q_UNUSED(scheduler);
}

QSchedulerShowMessageAction::~QSchedulerShowMessageAction() = default;

QString QSchedulerShowMessageAction::description()
{
    if (first().isEmpty())
        return schedulerItemText("(item not configured)");
    // The description names the kind of action only, not the message text.
    return schedulerItemText("Show message");
}

void QSchedulerShowMessageAction::handleCommand(IfCmdBase* cmd)
{
    answer<IfSetMessageAction, IfGetMessageAction>(
        cmd,
        [](const QSetMessageActionReq& request, QString* message, QString* action) {
            *message = request.message;
            *action = request.action;
        },
        [](QGetMessageActionRes* response, const QString& message, const QString& action) {
            response->message = message;
            response->action = action;
        });
}

void QSchedulerShowMessageAction::run(KovInterface* kov, const QString& first, const QString& second)
{
    if (first.isEmpty())
        return;
    if (MessageCenterInterface* messages = kov ? kov->messageCenter() : nullptr)
        messages->show(first, second, false);
}
