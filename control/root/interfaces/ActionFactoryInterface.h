#pragma once

#include <QString>
#include <QVariantHash>
#include <QtPlugin>

class QAction;
class QDomNode;
class QObject;

// Makes the actions of one action name for the action manager. The flags
// word tells where they may go: 1 on a keyboard shortcut, 2 on a button.
class ActionFactoryInterface
{
public:
    virtual ~ActionFactoryInterface() = default;
    // Every bit of the mask is set in the flags; a mask of 0 always holds.
    virtual bool hasFlags(int mask) = 0;
    // A new action of the full id, owned by the parent; null when none could
    // be made.
    virtual QAction* createAction(QObject* parent, const QString& id, const QVariantHash& params) = 0;
    // Whether the factory lists items of its own in place of its name's item.
    virtual bool hasItems() = 0;
    // Appends those items (item XML) under the parent.
    virtual void listItems(QDomNode& parent) = 0;
};

Q_DECLARE_INTERFACE(ActionFactoryInterface, "com.ordex.Kov.ActionFactoryInterface/1.0")
