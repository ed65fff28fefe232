#pragma once

#include "QSchedulerGuiAction.h"

// The scheduler action that makes an audio channel the current one: first
// value the channel's object id ("audio").
class QSchedulerAudioAction : public QSchedulerGuiAction
{
    Q_DISABLE_COPY(QSchedulerAudioAction)

public:
    QSchedulerAudioAction(QSchedulerGuiActions* actions, IfSchedulerTask* task, IfSettings* settings,
                          IfTaskScheduler* scheduler, const QString& id);

    QString description() override;
    void handleCommand(IfCmdBase* cmd) override;

private:
    ~QSchedulerAudioAction() override;
    static void run(KovInterface* kov, const QString& first, const QString& second);
};
