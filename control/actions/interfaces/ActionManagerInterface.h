#pragma once

#include <QDomNode>
#include <QString>
#include <QVariantHash>
#include <QtPlugin>

class ActionFactoryInterface;
class QAction;
class QObject;

// The registry of the control's action factories: factories by registered
// name, and a tree of categories with their listed items that pickers are
// built from. An action id is a registered name, optionally followed by "."
// and a parameter. The manager owns no actions: whoever asks for one owns it.
// GUI thread only.
class ActionManagerInterface
{
public:
    virtual ~ActionManagerInterface() = default;

    // Appends a copy (attributes only) of every category.
    virtual bool fillCategories(QDomNode& parent) = 0;
    // False when the name is taken.
    virtual bool registerCategory(const QString& name, const QString& text, const QString& icon) = 0;
    // Removes the category with its items; their factories stay registered.
    virtual bool unregisterCategory(const QString& name) = 0;
    // Per matching category (all for an empty one) a copy holding what its
    // factories offer under the flag mask; categories left empty are left out.
    virtual bool fillItems(QDomNode& parent, const QString& category, int mask) = 0;
    virtual bool fillAllItems(QDomNode& parent) = 0;
    // Takes the factory over on success; false (storing nothing) when the
    // name is taken or a non-empty category does not exist.
    virtual bool registerAction(const QString& name, const QString& category, const QString& text, const QString& icon,
                                ActionFactoryInterface* factory) = 0;
    // Hands the factory back to the caller.
    virtual bool unregisterAction(const QString& name) = 0;
    // A factory is registered under the id's part in front of the first ".".
    virtual bool isRegistered(const QString& actionId) = 0;
    // A new action owned by the caller; null when none can be made.
    virtual QAction* createAction(QObject* parent, const QString& actionId, const QVariantHash& params) = 0;
};

Q_DECLARE_INTERFACE(ActionManagerInterface, "com.ordex.Kov.ActionManagerInterface/1.0")
