#pragma once

#include "IfSchedulerEvent.h"
#include "IfSettings.h"
#include "QCoreTask.h"
#include "QIfPtr.h"

#include <QBitArray>
#include <QString>

class IfApp;
class IfSchedulerTask;
class IfTaskScheduler;

// Holds during the quarter hours ticked in a weekly table of local time,
// as the wall clock tells at checks every 30 s. Runs on core's
// task-scheduler thread only.
class QSchedulerTimeTableEvent final : public IfSchedulerEvent
{
    Q_DISABLE_COPY(QSchedulerTimeTableEvent)

public:
    static constexpr qint64 FirstCheckMsecs = 1000;

    QSchedulerTimeTableEvent(IfApp* app, IfSchedulerTask* task, IfSettings* settings, IfTaskScheduler* scheduler,
                             const QString& id);

    // The table entry of the quarter hour in local time that holds `msecs`
    // (since 1970, UTC): (ISO day of week - 1) * 96 + hour * 4 + minute / 15;
    // -1 for an instant that has no local date.
    static int slotAt(qint64 msecs);

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    void destroy() override { delete this; }
    QString id() override { return m_id; }
    QString description() override { return m_title; }
    bool isActive() override { return m_active; }
    void handleCommand(IfCmdBase* cmd) override;

    virtual ~QSchedulerTimeTableEvent();
    virtual bool _query(const Uuid& id, void** out);

private:
    void startChecks(qint64 delayMs);
    void onTimeTableCheck();
    void handleSet(IfCmdBase* cmd);
    void handleGet(IfCmdBase* cmd);

    bool m_active = false;
    IfApp* m_app;
    IfSchedulerTask* m_task;
    QIfPtr<IfSettings> m_settings;
    QString m_title;
    QString m_id;
    const qint64 m_checkPeriod = 30000;
    QCoreTask m_timer;
    QBitArray m_week;
};
