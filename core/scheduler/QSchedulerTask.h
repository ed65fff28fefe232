#pragma once

#include "IfSchedulerTask.h"
#include "IfSettings.h"
#include "QIfPtr.h"

#include <QMap>
#include <QString>
#include <QStringList>

class IfApp;
class IfSchedulerAction;
class IfSchedulerEvent;
class QDomNode;

// One scheduler task: events and conditions that decide when it is active,
// and actions that it begins when it becomes active and ends when it stops
// being active. It is active exactly while it is enabled, every condition
// holds and at least one event holds.
//
// The task owns its items and keeps them ordered by item id; every walk over
// them (evaluation, begin, end, lists) runs in that order. Its settings group
// holds "name", "enabled" and the id lists "events", "conditions" and
// "actions"; each item keeps its own configuration in the child group named
// by its id. Used on core's task-scheduler thread only, so it takes no lock.
class QSchedulerTask final : public IfSchedulerTask
{
    Q_DISABLE_COPY(QSchedulerTask)

public:
    // Takes a reference on `settings`, loads the task and its items through
    // the application's scheduler item factory and evaluates.
    QSchedulerTask(IfApp* app, IfSettings* settings, const QString& id);
    // Ends the actions if they were begun, destroys every item and releases
    // the settings group; the stored settings stay.
    ~QSchedulerTask() override;

    // IfSchedulerTask
    QString id() override { return m_id; }
    QString name() override { return m_name; }
    void trigger(int arg) override;
    void update(IfSchedulerEvent* source) override;

    // The name reaches the settings with the next save.
    void setName(const QString& name) { m_name = name; }
    bool isEnabled() const { return m_enabled; }
    bool isActive() const { return m_active; }
    // The task's settings group; its items' groups are its children.
    IfSettings* settings() const { return m_settings.get(); }

    // Writes name, enabled flag and the three id lists.
    void save();
    // A change is stored and evaluated; setting the present value does nothing.
    void setEnabled(bool enabled);

    // Each add takes over the item and returns true, or returns false and
    // leaves the item with the caller when the id is present. Adding an event
    // or a condition evaluates; adding an action does not, so an action added
    // to an active task is begun only when the task next becomes active.
    bool addEvent(const QString& id, IfSchedulerEvent* event);
    bool addCondition(const QString& id, IfSchedulerEvent* condition);
    bool addAction(const QString& id, IfSchedulerAction* action);
    // Each remove destroys the item, removes its settings group and saves;
    // false when the id is absent. Removing an event or a condition
    // evaluates. An action removed while the task is active is ended first,
    // so that nothing it switched on stays on.
    bool removeEvent(const QString& id);
    bool removeCondition(const QString& id);
    bool removeAction(const QString& id);

    IfSchedulerEvent* findEvent(const QString& id) const { return m_events.value(id); }
    IfSchedulerEvent* findCondition(const QString& id) const { return m_conditions.value(id); }
    IfSchedulerAction* findAction(const QString& id) const { return m_actions.value(id); }

    // Appends one element "item" per item of `kind` (1 events, 2 conditions,
    // 4 actions) with "text" = its description and "icon" = "object" = its id.
    void writeItems(int kind, QDomNode& parent);

    // The ids of one kind, ascending.
    QStringList eventIds() const { return m_events.keys(); }
    QStringList conditionIds() const { return m_conditions.keys(); }
    QStringList actionIds() const { return m_actions.keys(); }

private:
    void load();
    template <class Item, class Create>
    void loadItems(const QString& key, const QString& kind, QMap<QString, Item*>& items, Create create);
    void removeSettingsGroup(const QString& id);

    bool conditionsActive() const;
    bool eventActive() const;
    void evaluate();
    void beginActions();
    void endActions();

    bool m_enabled = false;
    bool m_active = false;
    IfApp* m_app;
    QIfPtr<IfSettings> m_settings;
    QString m_id;
    QString m_name;
    QMap<QString, IfSchedulerEvent*> m_events;
    QMap<QString, IfSchedulerEvent*> m_conditions;
    QMap<QString, IfSchedulerAction*> m_actions;
};
