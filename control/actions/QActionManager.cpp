/*
 * Keeps action factories in a hash by name, beside a category tree that lists the registered
 * names. Registration checks the name and the category before it adds to both, and unregistering
 * removes from both. Lookups by action id go through the id's prefix, so one factory can serve
 * many ids. init sets the root text and registers "Server" first. invokeAction creates a one-off
 * action, fires it and deletes it.
 */
#include "QActionManager.h"

#include "ActionFactoryInterface.h"
#include "HeldAction.h"
#include "ObjectIdPrefix.h"

#include <QAction>
#include <QPointer>

QActionManager::QActionManager(QObject* parent)
    : QObject(parent)
{}

QActionManager::~QActionManager()
{
    qDeleteAll(m_factories);
}

void QActionManager::init()
{
    m_tree.setRootText(QStringLiteral("Categories"));
    registerCategory(QStringLiteral("Server"), tr("Server"), QString());
}

bool QActionManager::fillCategories(QDomNode& parent)
{
    m_tree.fillCategories(parent);
    return true;
}

bool QActionManager::registerCategory(const QString& name, const QString& text, const QString& icon)
{
    return m_tree.registerCategory(name, text, icon);
}

bool QActionManager::unregisterCategory(const QString& name)
{
    return m_tree.unregisterCategory(name);
}

bool QActionManager::fillItems(QDomNode& parent, const QString& category, int mask)
{
    // Runs once per tree item. Items whose name has no factory, or whose factory lacks the mask's
    // flags, are left out.
    m_tree.fillItems(parent, category, [&](QDomNode& copy, const QDomElement& item) {
        ActionFactoryInterface* factory = m_factories.value(item.attribute(QStringLiteral("object")));
        if (!factory || !factory->hasFlags(mask))
            return;
        // A family lists its members in place of its own name.
        if (factory->hasItems())
            factory->listItems(copy);
        else
            copy.appendChild(QCategoryTree::shallowCopyFor(parent, item));
    });
    return true;
}

bool QActionManager::fillAllItems(QDomNode& parent)
{
    return fillItems(parent, QString(), 0);
}

bool QActionManager::registerAction(const QString& name, const QString& category, const QString& text,
                                    const QString& icon, ActionFactoryInterface* factory)
{
    QDomElement c = m_tree.category(category);
    // A duplicate name fails, and so does a named category that does not exist. With an empty
    // category the factory is registered but gets no tree item, so it can create actions without
    // being listed.
    if (m_factories.contains(name) || (!category.isEmpty() && c.isNull()))
        return false;
    m_factories.insert(name, factory);
    if (!category.isEmpty())
        m_tree.appendItem(c, name, text, icon);
    return true;
}

bool QActionManager::unregisterAction(const QString& name)
{
    // An unknown name fails and leaves the tree alone.
    if (!m_factories.remove(name))
        return false;
    m_tree.removeItem(name);
    return true;
}

bool QActionManager::isRegistered(const QString& actionId)
{
    // Only the id's prefix is looked up; the factory receives the full id when it creates the
    // action.
    return m_factories.contains(objectIdPrefix(actionId));
}

QAction* QActionManager::createAction(QObject* parent, const QString& actionId, const QVariantHash& params)
{
    ActionFactoryInterface* factory = m_factories.value(objectIdPrefix(actionId));
    return factory ? factory->createAction(parent, actionId, params) : nullptr;
}

QDomElement QActionManager::findItem(const QString& object) const
{
    return m_tree.findItem(object);
}

QString QActionManager::itemText(const QString& object) const
{
    return findItem(object).attribute(QStringLiteral("text"));
}

QString QActionManager::itemIcon(const QString& object) const
{
    return findItem(object).attribute(QStringLiteral("icon"));
}

bool QActionManager::invokeAction(const QString& actionName)
{
    if (!isRegistered(actionName))
        return false;
    // Parented to the manager, so it would also go with the manager if it were not deleted below.
    QAction* action = createAction(this, actionName, QVariantHash());
    if (!action)
        return false;
    // A handler of the trigger may have deleted the action already.
    QPointer<QAction> guard(action);
    // Disabled: what the operator may not do, a container may not either.
    const bool enabled = action->isEnabled();
    if (enabled) {
        // An action that runs while held (a PTZ move) is pressed and let go,
        // as a button would be: it never outlives its start.
        if (isHeldAction(action)) {
            // The check and uncheck stand for a key's press and release. The uncheck is skipped if
            // a handler of the check deleted the action.
            action->setChecked(true);
            if (guard)
                action->setChecked(false);
        } else {
            action->trigger();
        }
    }
    // Disabled actions are deleted without firing. If a handler already deleted the action, the
    // guard is null and this delete does nothing.
    delete guard.data();
    return enabled;
}
