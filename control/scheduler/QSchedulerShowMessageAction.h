#pragma once

#include "QSchedulerGuiAction.h"

// The scheduler action that puts a message into the message center: first
// value the text ("message"), second the id of the action offered with it
// ("action").
class QSchedulerShowMessageAction : public QSchedulerGuiAction
{
    Q_DISABLE_COPY(QSchedulerShowMessageAction)

public:
    QSchedulerShowMessageAction(QSchedulerGuiActions* actions, IfSchedulerTask* task, IfSettings* settings,
                                IfTaskScheduler* scheduler, const QString& id);

    QString description() override;
    void handleCommand(IfCmdBase* cmd) override;

private:
    ~QSchedulerShowMessageAction() override;
    static void run(KovInterface* kov, const QString& first, const QString& second);
};
