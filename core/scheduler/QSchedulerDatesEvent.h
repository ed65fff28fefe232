#pragma once

#include "IfSchedulerEvent.h"
#include "IfSettings.h"
#include "QCoreTask.h"
#include "QIfPtr.h"

#include <QString>

class IfApp;
class IfSchedulerTask;
class IfTaskScheduler;

// Holds from the begin instant of a date range (included) to its end
// instant (excluded), as the wall clock tells at checks every 30 s. Once
// the end has been seen it checks no more until it is set again. Runs on
// core's task-scheduler thread only.
class QSchedulerDatesEvent final : public IfSchedulerEvent
{
    Q_DISABLE_COPY(QSchedulerDatesEvent)

public:
    static constexpr qint64 FirstCheckMsecs = 1000;
    static constexpr qint64 CheckPeriodMsecs = 30000;

    QSchedulerDatesEvent(IfApp* app, IfSchedulerTask* task, IfSettings* settings, IfTaskScheduler* scheduler,
                         const QString& id);

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    void destroy() override { delete this; }
    QString id() override { return m_id; }
    QString description() override;
    bool isActive() override { return m_active; }
    void handleCommand(IfCmdBase* cmd) override;

    virtual ~QSchedulerDatesEvent();
    virtual bool _query(const Uuid& id, void** out);

private:
    void startChecks(qint64 delayMs);
    void onDateCheck();
    void setActive(bool active);
    void handleSet(IfCmdBase* cmd);
    void handleGet(IfCmdBase* cmd);

    bool m_active = false;
    IfApp* m_app;
    IfSchedulerTask* m_task;
    QIfPtr<IfSettings> m_settings;
    QString m_id;
    qint64 m_beginTime = 0;
    qint64 m_endTime = 0;
    QCoreTask m_timer;
};
