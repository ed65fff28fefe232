#pragma once

#include "QSchedulerGuiAction.h"

// The scheduler action that makes a layout the view of a window (monitor):
// first value the window's name ("monitor"), second the layout id ("layout").
class QSchedulerShowLayoutAction : public QSchedulerGuiAction
{
    Q_DISABLE_COPY(QSchedulerShowLayoutAction)

public:
    QSchedulerShowLayoutAction(QSchedulerGuiActions* actions, IfSchedulerTask* task, IfSettings* settings,
                               IfTaskScheduler* scheduler, const QString& id);

    QString description() override;
    void handleCommand(IfCmdBase* cmd) override;

private:
    ~QSchedulerShowLayoutAction() override;
    static void run(KovInterface* kov, const QString& first, const QString& second);
};
