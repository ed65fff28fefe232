#pragma once

#include "IfApp.h"
#include "IfCmd.h"
#include "IfSchedulerEvent.h"
#include "IfSchedulerTask.h"
#include "IfSettings.h"
#include "IfTaskScheduler.h"
#include "QCoreCallback.h"
#include "QCoreTask.h"
#include "QIfPtr.h"
#include "QSchedulerItems.h"
#include "QSchedulerStoredValues.h"
#include "QueryAnswer.h"

#include <QString>

// An event or condition that holds once something a watched object should
// have (a video signal, a connected device) has been missing for the
// activation time. The countdown starts at every report that finds it
// missing (or when watching begins and it is missing already) and the item
// drops at the first report that finds it present. Runs on core's
// task-scheduler thread only: reports reach it queued there.
//
// Traits name the watched interface (Watched), the Set and Get commands
// (SetIf, GetIf) and the settings key of the object name (key()); they
// tell whether the object has what it should (present()), which notifier
// reports changes of that (notifier()), the object named by a Set request
// (target()), the description of a configured item (describe()) and fill
// a Get response (answer()).
template <class Traits>
class QSchedulerAbsenceEvent : public IfSchedulerEvent
{
    Q_DISABLE_COPY(QSchedulerAbsenceEvent)

    using Watched = typename Traits::Watched;
    using SetIf = typename Traits::SetIf;
    using GetIf = typename Traits::GetIf;

public:
    QSchedulerAbsenceEvent(IfApp* app, IfSchedulerTask* task, IfSettings* settings, IfTaskScheduler* scheduler,
                           const QString& id)
        : m_app(app)
        , m_task(task)
        , m_callbacks(scheduler)
        , m_settings(settings)
        , m_id(id)
        , m_timer(scheduler)
    {
        if (m_settings) {
            m_activationTime = QSchedulerItems::secondsToMsecs(
                QSchedulerStoredValues(app, settings, task, id).toInt(QStringLiteral("activationTime"), 0));
            m_objectId = m_settings->value(Traits::key(), QString()).toString();
        }
        if (!m_objectId.isEmpty() && QSchedulerItems::bindObject(m_app, m_objectId, m_watched))
            watch();
    }

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    void destroy() override { delete this; }
    QString id() override { return m_id; }

    QString description() override
    {
        if (!m_watched)
            return QSchedulerItems::tr("(item not configured)");
        return Traits::describe(m_watched.get(), m_objectId, m_activationTime / 1000);
    }

    bool isActive() override { return m_active; }

    void handleCommand(IfCmdBase* cmd) override
    {
        if (!cmd)
            return;
        const Uuid& iid = *cmd->iid();
        if (iid == SetIf::IID)
            handleSet(cmd);
        else if (iid == GetIf::IID)
            handleGet(cmd);
    }

    virtual ~QSchedulerAbsenceEvent()
    {
        m_timer.stop();
        m_callbacks.disconnectAll();
    }

    virtual bool _query(const Uuid& id, void** out)
    {
        if (!out)
            return false;
        if (id == IfUnknownInterface::IID || id == IfSchedulerEvent::IID || id == IfUnknownDeleteable::IID)
            return QueryAnswer::give<IfSchedulerEvent>(out, this);
        return QueryAnswer::refuse(out);
    }

private:
    void watch()
    {
        setActive(false);
        m_callbacks.disconnectAll();
        m_callbacks.connect(Traits::notifier(m_watched.get()), this, &QSchedulerAbsenceEvent::onStateChanged);
        // Missing already: no report would start the countdown.
        if (!Traits::present(m_watched.get()))
            startCountdown();
    }

    void startCountdown()
    {
        m_timer.setMethod(this, &QSchedulerAbsenceEvent::onActivationTimeout);
        m_timer.start(m_activationTime);
    }

    void onStateChanged()
    {
        if (!m_watched)
            return;
        if (Traits::present(m_watched.get())) {
            m_timer.stop();
            setActive(false);
        } else if (!m_active) {
            // A countdown still running starts again from this report.
            startCountdown();
        }
    }

    void onActivationTimeout() { setActive(true); }

    void setActive(bool active)
    {
        if (m_active == active)
            return;
        m_active = active;
        if (m_task)
            m_task->update(this);
    }

    // A failed Set leaves the item's state as it was: it then has no
    // object, so only a later successful Set clears it. A successful one
    // starts watching afresh, telling the task when the item drops, as the
    // other watching items do.
    void handleSet(IfCmdBase* cmd)
    {
        const QIfPtr<SetIf> set = QIfPtr<SetIf>::queryFrom(cmd);
        if (!set)
            return;
        const auto* request = cmdRequest(set.get());
        m_callbacks.disconnectAll();
        m_watched.reset();
        m_timer.stop();
        const QString name = Traits::target(*request);
        if (!QSchedulerItems::bindObject(m_app, name, m_watched)) {
            set->complete(false);
            return;
        }
        m_activationTime = QSchedulerItems::secondsToMsecs(request->activationTime);
        m_objectId = name;
        watch();
        if (m_settings) {
            m_settings->setValue(QStringLiteral("activationTime"), request->activationTime);
            m_settings->setValue(Traits::key(), name);
        }
        set->complete(true);
    }

    void handleGet(IfCmdBase* cmd)
    {
        const QIfPtr<GetIf> get = QIfPtr<GetIf>::queryFrom(cmd);
        if (!get)
            return;
        Traits::answer(m_app, *cmdResponse(get.get()), m_objectId, int(m_activationTime / 1000));
        get->complete(true);
    }

    bool m_active = false;
    IfApp* m_app;
    IfSchedulerTask* m_task;
    QIfPtr<Watched> m_watched;
    QCoreCallback m_callbacks;
    QIfPtr<IfSettings> m_settings;
    qint64 m_activationTime = 0;
    QString m_id;
    QString m_objectId;
    QCoreTask m_timer;
};
