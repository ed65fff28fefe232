#pragma once

#include <QList>
#include <QString>
#include <QtPlugin>

class QAction;

// The keyboard shortcuts of one input device in one input context: key codes
// (Qt modifiers OR'ed with the Qt key) bound to action ids, at most one id
// per key and one key per id. The slot order is binding.
class ActionShortcutsInterface
{
public:
    virtual ~ActionShortcutsInterface() = default;

    // The bound key codes, in no particular order.
    virtual QList<int> shortcuts() = 0;
    // Binds the key to the id (taking both from whatever held them) and saves.
    virtual void setShortcut(int key, const QString& actionId) = 0;
    // Unbinds the key and saves, even when nothing was bound.
    virtual void removeShortcut(int key) = 0;
    // Whether the key is bound while the set is active.
    virtual bool hasShortcut(int key) = 0;
    // Empty when the key is not bound.
    virtual QString actionId(int key) = 0;
    // 0 when the id has no key.
    virtual int shortcut(const QString& actionId) = 0;
    // The action made for the key; null while inactive or before its first use.
    virtual QAction* action(int key) = 0;
    // Trigger, check or toggle the key's action; true when the key was handled.
    virtual bool keyPressed(int key) = 0;
    // Uncheck a held action; true when the key was handled.
    virtual bool keyReleased(int key) = 0;
    virtual bool isActivated() = 0;
    // Takes effect at the next activation.
    virtual void setDeviceName(const QString& name) = 0;
    virtual QString deviceName() = 0;
};

Q_DECLARE_INTERFACE(ActionShortcutsInterface, "com.ordex.Kov.ActionShortcutsInterface/1.0")
