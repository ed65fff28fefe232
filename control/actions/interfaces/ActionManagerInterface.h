#pragma once

#include <QString>
#include <QVariantHash>
#include <QtPlugin>

class ActionFactoryInterface;
class QAction;
class QDomNode;
class QObject;

// The registry of the control's action factories: actions are made on demand
// from action ids ("name" or "name.parameter"), and the categories and their
// items feed the pickers of actions. The slot order is binding.
class ActionManagerInterface
{
public:
    virtual ~ActionManagerInterface() = default;
    virtual bool fillCategories(QDomNode& parent) = 0;
    virtual bool registerCategory(const QString& name, const QString& text, const QString& icon) = 0;
    virtual bool unregisterCategory(const QString& name) = 0;
    virtual bool fillItems(QDomNode& parent, const QString& category, int mask) = 0;
    virtual bool fillAllItems(QDomNode& parent) = 0;
    virtual bool registerAction(const QString& name, const QString& category, const QString& text,
                                const QString& icon, ActionFactoryInterface* factory) = 0;
    virtual bool unregisterAction(const QString& name) = 0;
    // Whether the id's name (the part before the first dot) has a factory.
    virtual bool isRegistered(const QString& actionId) = 0;
    // A new action owned by the caller; null when the id has no factory.
    virtual QAction* createAction(QObject* parent, const QString& actionId, const QVariantHash& params) = 0;
};

Q_DECLARE_INTERFACE(ActionManagerInterface, "com.ordex.Kov.ActionManagerInterface/1.0")
