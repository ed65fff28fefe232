#pragma once

#include "IfSchedulerAction.h"
#include "IfSettings.h"
#include "IfVideoChannel.h"
#include "QCoreTask.h"
#include "QIfPtr.h"

#include <QString>

class IfApp;
class IfSchedulerTask;
class IfTaskScheduler;

// Recalls a first PTZ preset of a video channel when its task becomes
// active and a second one a set time after the task ends, unless the task
// becomes active again before. Runs on core's task-scheduler thread only.
class QSchedulerPtzPresetsAction final : public IfSchedulerAction
{
    Q_DISABLE_COPY(QSchedulerPtzPresetsAction)

public:
    QSchedulerPtzPresetsAction(IfApp* app, IfSchedulerTask* task, IfSettings* settings, IfTaskScheduler* scheduler,
                              const QString& id);

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    void destroy() override { delete this; }
    QString id() override { return m_id; }
    QString description() override;
    void begin() override;
    void end() override;
    void trigger(int arg) override;
    void handleCommand(IfCmdBase* cmd) override;

    virtual ~QSchedulerPtzPresetsAction();
    virtual bool _query(const Uuid& id, void** out);

private:
    void recallReturn();
    void handleSet(IfCmdBase* cmd);
    void handleGet(IfCmdBase* cmd);

    IfApp* m_app;
    IfSchedulerTask* m_task;
    QIfPtr<IfSettings> m_settings;
    QIfPtr<IfVideoChannel> m_channel;
    QString m_id;
    QCoreTask m_timer;
    QString m_videoId;
    int m_preset1 = 0;
    int m_preset2 = 0;
    qint64 m_wait = 0;
};
