#pragma once

#include "InputContext.h"

#include <QtPlugin>

class ActionShortcutsInterface;
class QObject;

// The one entry point of the keys of an input device: a shortcut set per
// input context, asked in the current context first and then in the default
// one. The slot order is binding; there is no virtual destructor, as the
// registry that holds the manager deletes it as a QObject.
class ActionShortcutManagerInterface
{
public:
    // Null for a context without a set.
    virtual ActionShortcutsInterface* shortcuts(InputContext context) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() = 0;
    // False while disabled; else the current context's set, then the default one.
    virtual bool hasShortcut(int key) = 0;
    virtual bool keyPressed(int key) = 0;
    virtual bool keyReleased(int key) = 0;
    virtual void setCurrentContext(InputContext context) = 0;
    // The set of that context as an object; null when there is none.
    virtual QObject* shortcutsObject(InputContext context) = 0;

protected:
    ~ActionShortcutManagerInterface() = default;
};

Q_DECLARE_INTERFACE(ActionShortcutManagerInterface, "com.ordex.Kov.ActionShortcutManagerInterface/1.0")
