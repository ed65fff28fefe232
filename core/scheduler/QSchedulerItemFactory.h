#pragma once

#include "IfSchedulerItemFactory.h"
#include "IfSchedulerItemFactoryEx.h"
#include "UuidHash.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QMutex>
#include <QString>

#include <unordered_map>

class IfApp;

// The scheduler item factory of core: the groups and the event, condition and
// action factories of every item type, the factory lists the configuration
// page shows, the making of items by type name, and the routing of item
// configuration commands to the factory that can tell which item they
// address.
//
// Registration comes from core's start sequence and from the control's GUI
// thread, use from core's task-scheduler thread: the lock guards the tables
// and the registry tree. Factories are called with the lock held only where
// they are known not to call back (create and dispatch); the connection
// hooks call them outside it.
class QSchedulerItemFactory final : public IfSchedulerItemFactory, public IfSchedulerItemFactoryEx
{
    Q_DISABLE_COPY(QSchedulerItemFactory)

public:
    explicit QSchedulerItemFactory(IfApp* app);
    ~QSchedulerItemFactory() override;

    // IfSchedulerItemFactory
    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    bool addGroup(const QString& category, const QString& text) override;
    bool addEvent(const QString& category, const QString& type, IfSchedulerEventFactory* factory) override;
    bool addAction(const QString& category, const QString& type, IfSchedulerActionFactory* factory) override;
    bool writeItems(QDomNode& parent, const QString& category, int kind) override;
    IfSchedulerAction* createAction(const QString& type, IfSchedulerTask* task, IfSettings* settings,
                                    IfTaskScheduler* scheduler, const QString& id) override;
    IfSchedulerEvent* createEvent(const QString& type, IfSchedulerTask* task, IfSettings* settings,
                                  IfTaskScheduler* scheduler, const QString& id) override;
    bool dispatch(IfCmdBase* cmd, QString& taskId, QString& itemId) override;

    // IfSchedulerItemFactoryEx
    bool registerCommand(const Uuid& commandId, IfSchedulerCmdDispatch* dispatcher) override;

    // The server connection came up: every factory registers its command ids
    // (event factories first). The first connection binds each id; later
    // ones find them bound and change nothing.
    void onConnected();
    // The server connection went down: every factory is told so. The command
    // table stays.
    void onDisconnected();

    // The factory list of one kind (1 events, 2 conditions, 4 actions) as the
    // command "GetFactoryList" carries it: one element "item" holding the
    // listed groups and types, saved with indentation 0.
    static QString factoryList(IfSchedulerItemFactory* factory, int kind);

    virtual bool _query(const Uuid& id, void** out);

private:
    QDomElement findGroup(const QString& category) const;
    void appendType(const QDomElement& group, const QString& type, const QString& config, const QString& text,
                    const QString& icon, bool action);

    IfApp* m_app;
    QMutex m_mutex;
    QDomDocument m_document;
    QDomElement m_root;
    QHash<QString, IfSchedulerEventFactory*> m_events;
    QHash<QString, IfSchedulerActionFactory*> m_actions;
    std::unordered_map<Uuid, IfSchedulerCmdDispatch*, UuidHash> m_commands;
};
