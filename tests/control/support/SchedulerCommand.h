#pragma once

#include "CoreMessage.h"
#include "CoreObject.h"
#include "IfObjectProxy.h"
#include "QCmdDialog.h"

class IfApp;

// Sends the scheduler command made by `name`, with the request `fill`
// writes, to core's scheduler object and waits for it, as the control's
// scheduler page does; true, with the response in *out, when it succeeded.
template <class IfX, class Fill>
bool sendSchedulerCommand(IfApp* app, const char* name, Fill fill, typename IfX::Response* out = nullptr)
{
    QIfPtr<IfX> command = makeCoreMessage<IfX>(app, name);
    QIfPtr<IfObjectProxy> scheduler = queryCoreObject<IfObjectProxy>(app, QStringLiteral("scheduler.kov"));
    if (!command || !scheduler)
        return false;
    fill(*cmdRequest(command.get()));
    scheduler->send(command.get());
    if (!QCmdDialog::waitCmd(command.get(), 5000))
        return false;
    if (out)
        *out = *cmdResponse(command.get());
    return true;
}
