#pragma once

#include "InputContext.h"

#include <QString>
#include <QtPlugin>

// The one current input context of the control, with its display names and
// ids, and the text context a caller borrows while it takes typed text.
// GUI thread only.
class InputDeviceContextInterface
{
public:
    virtual ~InputDeviceContextInterface() = default;

    virtual InputContext context() = 0;
    // The translated display name; "default" for anything outside 1 .. 4.
    virtual QString contextName(InputContext context) = 0;
    // "ptz", "view", "zoom" or "text"; "default" for anything else.
    virtual QString contextId(InputContext context) = 0;
    // Exact, case-sensitive match of the ids above; anything else is the
    // default context.
    virtual InputContext contextFromId(const QString& id) = 0;
    virtual void setContext(const QString& id) = 0;
    // Announces a change, and every call, changed or not.
    virtual void setContext(InputContext context) = 0;
    // Keeps the current context and switches to the text context.
    virtual void setTemporaryTextContext() = 0;
    // Goes back to the kept context, if one is kept.
    virtual void restoreContext() = 0;
};

Q_DECLARE_INTERFACE(InputDeviceContextInterface, "com.ordex.Kov.InputDeviceContextInterface/1.0")
