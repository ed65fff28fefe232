#pragma once

#include "IfApp.h"
#include "IfCmd.h"
#include "IfDeviceManager.h"
#include "IfObjectManager.h"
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

#include <QCoreApplication>
#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QTextStream>


// An event or condition that holds once a watched device object (an output
// or an input) has stayed active for the activation time. It restarts the
// countdown at every report that finds the object active and drops at once
// at the first report that finds it inactive. Runs on core's task-scheduler
// thread only: reports reach it queued there.
//
// Traits name the watched interface (Watched), the Set and Get commands
// (SetIf, GetIf), the settings key and choice-list kind (key(), kind()),
// and the request and response fields of the object name (target(),
// answer()).
template <class Traits>
class QSchedulerStateEvent : public IfSchedulerEvent
{
    Q_DISABLE_COPY(QSchedulerStateEvent)

    using Watched = typename Traits::Watched;
    using SetIf = typename Traits::SetIf;
    using GetIf = typename Traits::GetIf;

public:
    QSchedulerStateEvent(IfApp* app, IfSchedulerTask* task, IfSettings* settings, IfTaskScheduler* scheduler,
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
        if (!m_objectId.isEmpty())
            bind(m_objectId);
    }

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    void destroy() override { delete this; }
    QString id() override { return m_id; }

    QString description() override
    {
        if (!m_watched)
            return QCoreApplication::translate("QObject", "(item not configured)");
        return QCoreApplication::translate("QObject", "%1 is activated for at least %2 sec.")
            .arg(m_watched->name())
            .arg(m_activationTime / 1000);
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

    virtual ~QSchedulerStateEvent()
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
    bool bind(const QString& name)
    {
        IfObjectManager* objects = m_app ? m_app->objectManager() : nullptr;
        void* out = nullptr;
        if (!objects || !objects->queryObject(name, Watched::IID, &out))
            return false;
        m_watched.adopt(static_cast<Watched*>(out));
        m_callbacks.disconnectAll();
        m_callbacks.connect(m_watched->activeNotify(), this, &QSchedulerStateEvent::onStateChanged);
        return true;
    }

    void setActive(bool active)
    {
        if (m_active == active)
            return;
        m_active = active;
        if (m_task)
            m_task->update(this);
    }

    void onStateChanged()
    {
        if (m_watched && m_watched->isActive()) {
            m_timer.setMethod(this, &QSchedulerStateEvent::onActivationTimeout);
            m_timer.start(m_activationTime);
            return;
        }
        m_timer.stop();
        setActive(false);
    }

    void onActivationTimeout() { setActive(true); }

    // The task is told when the item drops: its actions would stay begun
    // otherwise, with nothing left to end them.
    void handleSet(IfCmdBase* cmd)
    {
        const QIfPtr<SetIf> set = QIfPtr<SetIf>::queryFrom(cmd);
        if (!set)
            return;
        const auto* request = cmdRequest(set.get());
        m_callbacks.disconnectAll();
        m_watched.reset();
        m_timer.stop();
        setActive(false);
        const QString name = Traits::target(*request);
        if (!bind(name)) {
            set->complete(false);
            return;
        }
        m_activationTime = QSchedulerItems::secondsToMsecs(request->activationTime);
        m_objectId = name;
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
        QDomDocument document;
        QDomNode element = document.createElement(QStringLiteral("item"));
        if (IfDeviceManager* devices = m_app ? m_app->deviceManager() : nullptr)
            devices->channelTree(QString(), Traits::kind(), element, 3);
        QString list;
        QTextStream stream(&list, QIODevice::WriteOnly);
        element.save(stream, 0);
        stream.flush();
        Traits::answer(*cmdResponse(get.get()), list, m_objectId, int(m_activationTime / 1000));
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
