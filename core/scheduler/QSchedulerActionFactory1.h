#pragma once

#include "IfSchedulerItemFactoryEx.h"
#include "QSchedulerActionFactory.h"
#include "QSchedulerCmdRoute.h"

// The factory of action class T whose settings travel in the commands SetIf
// and GetIf: it registers both ids with the item factory and routes them.
template <class App, class T, class SetIf, class GetIf>
class QSchedulerActionFactory1 : public QSchedulerActionFactory<App, T>
{
public:
    using QSchedulerActionFactory<App, T>::QSchedulerActionFactory;

    bool dispatch(IfCmdBase* cmd, QString& taskId, QString& itemId) override
    {
        return QSchedulerCmdRoute<SetIf, GetIf>::route(cmd, taskId, itemId);
    }

    // The results are not looked at: on every later connection the ids are
    // bound already.
    void registerCommands(IfSchedulerItemFactoryEx* ex) override
    {
        ex->registerCommand(SetIf::IID, this);
        ex->registerCommand(GetIf::IID, this);
    }
};
