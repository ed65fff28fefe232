/*
 * Scheduler action that sets a layout as the view of a named window. The base action keeps two
 * values, "monitor" and "layout", and calls the static run with them. handleCommand copies both in
 * from a set-layout request and out into a get-layout reply. description builds the list text,
 * asking the shared QSchedulerGuiActions for the layout's title.
 */
#include "QSchedulerShowLayoutAction.h"

#include "IfSchedulerGuiCommands.h"
#include "KovInterface.h"
#include "SchedulerItemText.h"
#include "QSchedulerGuiActions.h"
#include "QWindowManager.h"
#include "QWindowState.h"

QSchedulerShowLayoutAction::QSchedulerShowLayoutAction(QSchedulerGuiActions* actions, IfSchedulerTask* task,
                                                       IfSettings* settings, IfTaskScheduler* scheduler,
                                                       const QString& id)
    : QSchedulerGuiAction(actions, task, settings, id, QStringLiteral("monitor"), QStringLiteral("layout"),
                          &QSchedulerShowLayoutAction::run)
{
    Q_UNUSED(scheduler);
}

QSchedulerShowLayoutAction::~QSchedulerShowLayoutAction() = default;

QString QSchedulerShowLayoutAction::description()
{
    const QString layout = second();
    if (layout.isEmpty())
        return schedulerItemText("(item not configured)");
    // Without m_actions the title is empty. With monitor "Main" and a layout titled "Lobby", %1
    // gets "Lobby" and %2 gets "Main", giving "Show layout: Lobby on Main".
    const QString title = m_actions ? m_actions->layoutTitle(layout) : QString();
    return schedulerItemText("Show layout: %1 on %2").arg(title, first());
}

void QSchedulerShowLayoutAction::handleCommand(IfCmdBase* cmd)
{
    answer<IfSetLayoutAction, IfGetLayoutAction>(
        cmd,
        [](const QSetLayoutActionReq& request, QString* monitor, QString* layout) {
            *monitor = request.monitor;
            *layout = request.layout;
        },
        [](QGetLayoutActionRes* response, const QString& monitor, const QString& layout) {
            response->monitor = monitor;
            response->layout = layout;
        });
}

void QSchedulerShowLayoutAction::run(KovInterface* kov, const QString& first, const QString& second)
{
    // Only an empty layout stops the action; an empty monitor name is still passed on to
    // windowState.
    if (second.isEmpty())
        return;
    // The window manager makes a state for a name it does not know yet.
    if (QWindowManager* windows = kov ? kov->windows() : nullptr)
        if (QWindowState* state = windows->windowState(first))
            state->setView(second);
}
