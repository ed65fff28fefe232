#pragma once

#include "IfSchedulerCmdDispatch.h"

#include <QString>

class IfSchedulerEvent;
class IfSchedulerItemFactoryEx;
class IfSchedulerTask;
class IfSettings;
class IfTaskScheduler;

// Makes the events or the conditions of one item type. Owned by the item
// factory once it has accepted it, which ends it with destroy().
class IfSchedulerEventFactory : public IfSchedulerCmdDispatch
{
public:
    static constexpr const Uuid& IID = IID_IfSchedulerEventFactory;

    enum Kind { Event = 1, Condition = 2 };

    virtual QString icon() = 0;
    // The title of the item type, translated when the factory was made.
    virtual QString text() = 0;
    // The configuration dialog view that edits items of this type.
    virtual QString config() = 0;
    // Event (1) or Condition (2).
    virtual int kind() = 0;
    // Registers the ids of the item type's Set and Get commands.
    virtual void registerCommands(IfSchedulerItemFactoryEx* ex) = 0;
    // Whether the type is offered in the factory list.
    virtual bool isListed() = 0;
    // A new item, owned by the caller.
    virtual IfSchedulerEvent* create(IfSchedulerTask* task, IfSettings* settings, IfTaskScheduler* scheduler,
                                     const QString& id) = 0;
    // The server connection went down.
    virtual void onDisconnected() = 0;
    virtual ~IfSchedulerEventFactory() = default;
};
