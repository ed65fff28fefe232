#pragma once

#include "IfSchedulerActionFactory.h"
#include "QueryAnswer.h"

#include <QString>

class IfCmdBase;
class IfSchedulerItemFactoryEx;

// The factory of the actions of class T over the application type App (core's
// IfApp, or the control's root), whose constructor takes (App* app,
// IfSchedulerTask* task, IfSettings* settings, IfTaskScheduler* scheduler,
// const QString& id). It claims no command; QSchedulerActionFactory1 does.
template <class App, class T>
class QSchedulerActionFactory : public IfSchedulerActionFactory
{
    Q_DISABLE_COPY(QSchedulerActionFactory)

public:
    QSchedulerActionFactory(App* app, const QString& title, const QString& icon, const QString& config)
        : m_app(app)
        , m_title(title)
        , m_icon(icon)
        , m_config(config)
    {
    }

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    void destroy() override { delete this; }
    bool dispatch(IfCmdBase*, QString&, QString&) override { return false; }
    QString icon() override { return m_icon; }
    QString text() override { return m_title; }
    QString config() override { return m_config; }
    void registerCommands(IfSchedulerItemFactoryEx*) override {}
    bool isListed() override { return m_listed; }
    IfSchedulerAction* create(IfSchedulerTask* task, IfSettings* settings, IfTaskScheduler* scheduler,
                              const QString& id) override
    {
        return new T(m_app, task, settings, scheduler, id);
    }
    void onDisconnected() override {}
    ~QSchedulerActionFactory() override = default;

    virtual bool _query(const Uuid& id, void** out)
    {
        if (!out)
            return false;
        if (id == IfSchedulerActionFactory::IID || id == IfSchedulerCmdDispatch::IID
            || id == IfUnknownDeleteable::IID || id == IfUnknownInterface::IID)
            return QueryAnswer::give<IfSchedulerActionFactory>(out, this);
        return QueryAnswer::refuse(out);
    }

private:
    bool m_listed = true;
    App* m_app;
    QString m_title;
    QString m_icon;
    QString m_config;
};
