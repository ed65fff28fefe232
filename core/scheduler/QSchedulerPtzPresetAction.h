#pragma once

#include "QSchedulerPtzActionBase.h"

// Recalls one PTZ preset of a video channel a set time after its task
// became active, unless the task ended before. Runs on core's
// task-scheduler thread only.
class QSchedulerPtzPresetAction final : public QSchedulerPtzActionBase
{
    Q_DISABLE_COPY(QSchedulerPtzPresetAction)

public:
    QSchedulerPtzPresetAction(IfApp* app, IfSchedulerTask* task, IfSettings* settings, IfTaskScheduler* scheduler,
                              const QString& id);

    QString description() override;
    void begin() override;
    void end() override;
    void handleCommand(IfCmdBase* cmd) override;

private:
    void recall();
    void handleSet(IfCmdBase* cmd);
    void handleGet(IfCmdBase* cmd);

    int m_preset = 0;
};
