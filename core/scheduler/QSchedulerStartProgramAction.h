#pragma once

#include "IfSchedulerAction.h"
#include "IfSettings.h"
#include "QIfPtr.h"

#include <QString>
#include <QStringList>

class IfApp;
class IfSchedulerTask;
class IfTaskScheduler;

// Starts a configured program with its configured arguments, as a process
// of its own, each time its task becomes active. The program is run
// directly, never through a shell, and every argument reaches it as it is
// stored. Runs on core's task-scheduler thread only.
class QSchedulerStartProgramAction final : public IfSchedulerAction
{
    Q_DISABLE_COPY(QSchedulerStartProgramAction)

public:
    QSchedulerStartProgramAction(IfApp* app, IfSchedulerTask* task, IfSettings* settings,
                                 IfTaskScheduler* scheduler, const QString& id);

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    void destroy() override { delete this; }
    QString id() override { return m_id; }
    QString description() override;
    void begin() override;
    void end() override {}
    void trigger(int arg) override;
    void handleCommand(IfCmdBase* cmd) override;

    virtual ~QSchedulerStartProgramAction() = default;
    virtual bool _query(const Uuid& id, void** out);

private:
    void start();
    void handleSet(IfCmdBase* cmd);
    void handleGet(IfCmdBase* cmd);

    IfApp* m_app;
    IfSchedulerTask* m_task;
    QIfPtr<IfSettings> m_settings;
    QString m_id;
    QString m_programName;
    QStringList m_programArgs;
};
