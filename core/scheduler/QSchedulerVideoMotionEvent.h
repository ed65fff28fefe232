#pragma once

#include "IfSchedulerEvent.h"
#include "IfSettings.h"
#include "IfVideoChannel.h"
#include "QCoreCallback.h"
#include "QCoreTask.h"
#include "QIfPtr.h"

#include <QString>

class IfApp;
class IfSchedulerTask;
class IfTaskScheduler;

// Motion, or the absence of motion, in chosen motion windows of a video
// channel lasting at least the activation time. The direction is fixed at
// creation: an item whose id contains "VideoNoMotion" watches for no
// motion. Runs on core's task-scheduler thread only: the channel's reports
// reach it queued there.
class QSchedulerVideoMotionEvent final : public IfSchedulerEvent
{
    Q_DISABLE_COPY(QSchedulerVideoMotionEvent)

public:
    QSchedulerVideoMotionEvent(IfApp* app, IfSchedulerTask* task, IfSettings* settings, IfTaskScheduler* scheduler,
                               const QString& id);

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    void destroy() override { delete this; }
    QString id() override { return m_id; }
    QString description() override;
    bool isActive() override { return m_active; }
    void handleCommand(IfCmdBase* cmd) override;

    virtual ~QSchedulerVideoMotionEvent();
    virtual bool _query(const Uuid& id, void** out);

private:
    void watch();
    bool conditionHolds();
    void startCountdown();
    void onMotionChanged();
    void onMotionTimeout();
    void setActive(bool active);
    void handleSet(IfCmdBase* cmd);
    void handleGet(IfCmdBase* cmd);

    bool m_active = false;
    bool m_motionMode = true;
    bool m_countdownRunning = false;
    IfApp* m_app;
    IfSchedulerTask* m_task;
    QIfPtr<IfVideoChannel> m_channel;
    QCoreCallback m_callbacks;
    QIfPtr<IfSettings> m_settings;
    quint32 m_windowMask = 0;
    qint64 m_activationTime = 0;
    QString m_id;
    QString m_videoId;
    QCoreTask m_timer;
};
