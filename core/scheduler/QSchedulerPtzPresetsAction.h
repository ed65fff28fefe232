#pragma once

#include "QSchedulerPtzActionBase.h"

// Recalls a first PTZ preset of a video channel when its task becomes
// active and a second one a set time after the task ends, unless the task
// becomes active again before. Runs on core's task-scheduler thread only.
class QSchedulerPtzPresetsAction final : public QSchedulerPtzActionBase
{
    Q_DISABLE_COPY(QSchedulerPtzPresetsAction)

public:
    QSchedulerPtzPresetsAction(IfApp* app, IfSchedulerTask* task, IfSettings* settings, IfTaskScheduler* scheduler,
                               const QString& id);

    QString description() override;
    void begin() override;
    void end() override;
    void handleCommand(IfCmdBase* cmd) override;

private:
    void recallReturn();
    void handleSet(IfCmdBase* cmd);
    void handleGet(IfCmdBase* cmd);

    int m_preset1 = 0;
    int m_preset2 = 0;
};
