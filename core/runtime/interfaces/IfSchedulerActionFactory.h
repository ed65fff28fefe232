#pragma once

#include "IfSchedulerCmdDispatch.h"

#include <QString>

class IfSchedulerAction;
class IfSchedulerItemFactoryEx;
class IfSchedulerTask;
class IfSettings;
class IfTaskScheduler;

// Makes the actions of one item type; as IfSchedulerEventFactory without a
// kind. The control registers its own action factories through this
// interface, and core calls them on its task-scheduler thread.
class IfSchedulerActionFactory : public IfSchedulerCmdDispatch
{
public:
    static constexpr const Uuid& IID = IID_IfSchedulerActionFactory;

    virtual QString icon() = 0;
    virtual QString text() = 0;
    virtual QString config() = 0;
    virtual void registerCommands(IfSchedulerItemFactoryEx* ex) = 0;
    virtual bool isListed() = 0;
    virtual IfSchedulerAction* create(IfSchedulerTask* task, IfSettings* settings, IfTaskScheduler* scheduler,
                                      const QString& id) = 0;
    virtual void onDisconnected() = 0;
    virtual ~IfSchedulerActionFactory() = default;
};
