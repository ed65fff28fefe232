#pragma once

#include "IfOutput.h"
#include "IfSchedulerAction.h"
#include "IfSettings.h"
#include "QCoreTask.h"
#include "QIfPtr.h"

#include <QString>

class IfApp;
class IfSchedulerTask;
class IfTaskScheduler;

// Switches one device output on while its task is active and off again a
// set time after the task stops being active, unless it is persistent.
// Runs on core's task-scheduler thread only.
class QSchedulerOutputAction final : public IfSchedulerAction
{
    Q_DISABLE_COPY(QSchedulerOutputAction)

public:
    QSchedulerOutputAction(IfApp* app, IfSchedulerTask* task, IfSettings* settings, IfTaskScheduler* scheduler,
                           const QString& id);

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    void destroy() override { delete this; }
    QString id() override { return m_id; }
    QString description() override;
    void begin() override;
    void end() override;
    void trigger(int arg) override;
    void handleCommand(IfCmdBase* cmd) override;

    // A switch-off still pending is sent now: the output would stay on
    // otherwise once the task or the connection is gone.
    virtual ~QSchedulerOutputAction();
    virtual bool _query(const Uuid& id, void** out);

private:
    bool bind(const QString& name);
    void send(bool on);
    void switchOff();
    void handleSet(IfCmdBase* cmd);
    void handleGet(IfCmdBase* cmd);

    IfApp* m_app;
    IfSchedulerTask* m_task;
    QIfPtr<IfSettings> m_settings;
    QIfPtr<IfOutput> m_output;
    bool m_persistent = false;
    qint64 m_delay = 0;
    QString m_id;
    QString m_outputId;
    QCoreTask m_timer;
    bool m_switchOffPending = false;
    // Switched on by begin and not switched off since: the task is active
    // or a switch-off is pending.
    bool m_switchedOn = false;
};
