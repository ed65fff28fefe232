/*
 * Adapts an item class to the scheduler's event-factory interface. It holds the title, icon,
 * config and kind shown in the type list, and on each create call it makes a new item of class T
 * over the stored app, keeping no pointer to it. Dispatch and command registration do nothing here
 * and are left to a derived factory.
 */
#pragma once

#include "IfSchedulerEventFactory.h"
#include "QueryAnswer.h"

#include <QString>

class IfApp;
class IfCmdBase;
class IfSchedulerItemFactoryEx;

// The factory of the events (kind 1) or conditions (kind 2) of item class T,
// whose constructor takes (IfApp* app, IfSchedulerTask* task, IfSettings*
// settings, IfTaskScheduler* scheduler, const QString& id). It claims no
// command; QSchedulerEventFactory1 does.
template <class T>
class QSchedulerEventFactory : public IfSchedulerEventFactory
{
    Q_DISABLE_COPY(QSchedulerEventFactory)

public:
    QSchedulerEventFactory(IfApp* app, const QString& title, const QString& icon, const QString& config, int kind)
        : m_app(app)
        , m_title(title)
        , m_icon(icon)
        , m_config(config)
        , m_kind(kind)
    {
    }

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    void destroy() override { delete this; }
    bool dispatch(IfCmdBase*, QString&, QString&) override { return false; }
    QString icon() override { return m_icon; }
    QString text() override { return m_title; }
    QString config() override { return m_config; }
    // writeItems matches this value with & against the kind a list asks for.
    int kind() override { return m_kind; }
    void registerCommands(IfSchedulerItemFactoryEx*) override {}
    bool isListed() override { return m_listed; }
    IfSchedulerEvent* create(IfSchedulerTask* task, IfSettings* settings, IfTaskScheduler* scheduler,
                             const QString& id) override
    {
        // The item gets the factory's app and the caller's task, settings, scheduler and id.
        return new T(m_app, task, settings, scheduler, id);
    }
    void onDisconnected() override {}
    ~QSchedulerEventFactory() override = default;

    virtual bool _query(const Uuid& id, void** out)
    {
        if (!out)
            return false;
        if (id == IfSchedulerEventFactory::IID || id == IfSchedulerCmdDispatch::IID
            || id == IfUnknownDeleteable::IID || id == IfUnknownInterface::IID)
            return QueryAnswer::give<IfSchedulerEventFactory>(out, this);
        return QueryAnswer::refuse(out);
    }

private:
    bool m_listed = true;
    IfApp* m_app;
    QString m_title;
    QString m_icon;
    QString m_config;
    int m_kind;
};
