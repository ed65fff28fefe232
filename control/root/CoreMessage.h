#pragma once

#include "IfApp.h"
#include "IfIoManager.h"
#include "IfMsgBase.h"
#include "QIfPtr.h"

// A new message or command of core, made by its registration name through
// core's IO manager and asked for its interface IfX; empty when core has no
// such type or the object does not offer IfX. The holder keeps the one
// reference the caller gets.
template <class IfX>
QIfPtr<IfX> makeCoreMessage(IfApp* app, const char* name)
{
    void* out = nullptr;
    if (!app || !app->ioManager() || !app->ioManager()->allocate(name, &out) || !out)
        return {};
    // A new message object begins with its IfMsgBase part.
    QIfPtr<IfMsgBase> made;
    made.adopt(static_cast<IfMsgBase*>(out));
    return QIfPtr<IfX>::queryFrom(made.get());
}
