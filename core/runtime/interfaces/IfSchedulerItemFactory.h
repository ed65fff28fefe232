#pragma once

#include "IfUnknownInterface.h"

class IfCmdBase;
class IfSchedulerAction;
class IfSchedulerActionFactory;
class IfSchedulerEvent;
class IfSchedulerEventFactory;
class IfSchedulerTask;
class IfSettings;
class IfTaskScheduler;
class QDomNode;
class QString;

// The registry of everything a scheduler task is built from: item groups and
// the factories of the event, condition and action types. Not counted; the
// core application object owns it. Safe to call from the control's GUI
// thread and core's threads at once.
class IfSchedulerItemFactory : public IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfSchedulerItemFactory;

    // The kinds of writeItems.
    enum Kind { Events = 1, Conditions = 2, Actions = 4 };

    // False when a group of that category exists.
    virtual bool addGroup(const QString& category, const QString& text) = 0;
    // Takes over the factory and returns true; false, leaving the factory
    // with the caller, when the type name is taken or the (non-empty)
    // category is unknown. A type with an empty category is never listed.
    virtual bool addEvent(const QString& category, const QString& type, IfSchedulerEventFactory* factory) = 0;
    virtual bool addAction(const QString& category, const QString& type, IfSchedulerActionFactory* factory) = 0;
    // Appends to `parent` one copy of each group (all groups when `category`
    // is empty) that has listed item types of `kind`, holding those types.
    // False only for a null parent.
    virtual bool writeItems(QDomNode& parent, const QString& category, int kind) = 0;
    // A new item of a registered type, owned by the caller; null otherwise.
    virtual IfSchedulerAction* createAction(const QString& type, IfSchedulerTask* task, IfSettings* settings,
                                            IfTaskScheduler* scheduler, const QString& id) = 0;
    virtual IfSchedulerEvent* createEvent(const QString& type, IfSchedulerTask* task, IfSettings* settings,
                                          IfTaskScheduler* scheduler, const QString& id) = 0;
    // The task and item a configuration command addresses; false when no
    // factory has claimed the command's id.
    virtual bool dispatch(IfCmdBase* cmd, QString& taskId, QString& itemId) = 0;
    virtual ~IfSchedulerItemFactory() = default;
};
