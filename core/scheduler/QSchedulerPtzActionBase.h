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

// What the two PTZ preset actions share: the video channel they drive, the
// wait in milliseconds, the timer that waits, and their identity as an
// action. Runs on core's task-scheduler thread only.
class QSchedulerPtzActionBase : public IfSchedulerAction
{
    Q_DISABLE_COPY(QSchedulerPtzActionBase)

public:
    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    void destroy() override { delete this; }
    QString id() override { return m_id; }
    // A one-shot run is a begin followed by an end, and only when the
    // action waits at all.
    void trigger(int arg) override;

    virtual ~QSchedulerPtzActionBase();
    virtual bool _query(const Uuid& id, void** out);

protected:
    // Reads the channel and the wait from `settings` and binds the channel.
    QSchedulerPtzActionBase(IfApp* app, IfSchedulerTask* task, IfSettings* settings, IfTaskScheduler* scheduler,
                            const QString& id);

    // Binds `videoId` as the action's channel; false when it cannot be
    // found, which leaves the action without a channel.
    bool bindChannel(const QString& videoId);

    static const QString kVideoId;
    static const QString kWaitTime;

    IfApp* m_app;
    IfSchedulerTask* m_task;
    QIfPtr<IfSettings> m_settings;
    QIfPtr<IfVideoChannel> m_channel;
    QString m_id;
    QCoreTask m_timer;
    QString m_videoId;
    qint64 m_wait = 0;
};
