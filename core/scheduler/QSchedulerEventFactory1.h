#pragma once

#include "IfSchedulerItemFactoryEx.h"
#include "QSchedulerCmdRoute.h"
#include "QSchedulerEventFactory.h"

// The factory of item class T whose settings travel in the commands SetIf
// and GetIf: it registers both ids with the item factory and routes them.
template <class T, class SetIf, class GetIf>
class QSchedulerEventFactory1 : public QSchedulerEventFactory<T>
{
public:
    using QSchedulerEventFactory<T>::QSchedulerEventFactory;

    bool dispatch(IfCmdBase* cmd, QString& taskId, QString& itemId) override
    {
        return QSchedulerCmdRoute<SetIf, GetIf>::route(cmd, taskId, itemId);
    }

    // The results are not looked at: on every later connection the ids are
    // bound already, to this factory or to a sibling that routes the same.
    void registerCommands(IfSchedulerItemFactoryEx* ex) override
    {
        ex->registerCommand(SetIf::IID, this);
        ex->registerCommand(GetIf::IID, this);
    }
};
