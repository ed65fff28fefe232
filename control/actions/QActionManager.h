#pragma once

#include "ActionManagerInterface.h"
#include "QCategoryTree.h"

#include <QHash>
#include <QObject>

// The control's action registry: factories by registered name and the tree
// of categories ("item" elements with "category", "text" and "icon") with
// their registered items ("object", "text", "icon") under a root "item"
// named "Categories". It owns the factories it holds. Containers reach it as
// an object of its own and call invokeAction by name. GUI thread only.
class QActionManager : public QObject, public ActionManagerInterface
{
    Q_OBJECT
    Q_CLASSINFO("ClassID", "{C30F2F95-4B38-4A85-9B8E-8E7824274566}")
    Q_CLASSINFO("InterfaceID", "{3DB8CDBD-F3A7-4BA3-9E28-6835F6B97803}")
    Q_CLASSINFO("EventsID", "{0936C54B-388C-43ED-A78E-CA74FA784289}")
    Q_CLASSINFO("ToSuperClass", "QActionManager")
    Q_INTERFACES(ActionManagerInterface)
    Q_DISABLE_COPY(QActionManager)

public:
    explicit QActionManager(QObject* parent = nullptr);
    // Deletes every factory still registered.
    ~QActionManager() override;

    // The second set-up step: the root's text and the category "Server",
    // which thus always comes first.
    void init();

    bool fillCategories(QDomNode& parent) override;
    bool registerCategory(const QString& name, const QString& text, const QString& icon) override;
    bool unregisterCategory(const QString& name) override;
    bool fillItems(QDomNode& parent, const QString& category, int mask) override;
    bool fillAllItems(QDomNode& parent) override;
    bool registerAction(const QString& name, const QString& category, const QString& text, const QString& icon,
                        ActionFactoryInterface* factory) override;
    bool unregisterAction(const QString& name) override;
    bool isRegistered(const QString& actionId) override;
    QAction* createAction(QObject* parent, const QString& actionId, const QVariantHash& params) override;

    // The first registered item of that object over all categories, in
    // order; null when none.
    QDomElement findItem(const QString& object) const;
    // Its text and icon; empty when there is no such item.
    QString itemText(const QString& object) const;
    QString itemIcon(const QString& object) const;

public slots:
    // Makes the action of the id, triggers it once (an action held while its
    // key is down is checked and unchecked) and deletes it. False when no
    // factory is registered for the id, the factory made no action or the
    // action is disabled.
    Q_INVOKABLE bool invokeAction(const QString& actionName);

private:
    QCategoryTree m_tree;
    QHash<QString, ActionFactoryInterface*> m_factories;
};
