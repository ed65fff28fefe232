/*
 * Keeps the control's view registry: owned view factories hashed by type, and a category tree that
 * lists views under their categories. Category calls pass straight to the tree. registerView adds
 * a factory and, given a category, an item there. createView finds a factory by objectIdPrefix of
 * a full view name.
 */
#include "QViewManager.h"

#include "GlobalSettingsInterface.h"
#include "LocalSettingsInterface.h"
#include "ObjectIdPrefix.h"
#include "ViewFactoryInterface.h"

#include <QCoreApplication>

QViewManager::QViewManager() = default;

QViewManager::~QViewManager()
{
    // Only factories still in the hash are deleted here.
    qDeleteAll(m_factories);
}

void QViewManager::init()
{
    m_tree.setRootText(QStringLiteral("Categories"));
    registerCategory(QStringLiteral("Server"), QCoreApplication::translate("QViewManager", "Server"), QString());
    registerCategory(QStringLiteral("Main"), QCoreApplication::translate("QViewManager", "Main views"), QString());
    registerCategory(QStringLiteral("Other"), QCoreApplication::translate("QViewManager", "Other views"), QString());
}

bool QViewManager::fillCategories(QDomNode parent)
{
    return m_tree.fillCategories(parent);
}

bool QViewManager::registerCategory(const QString& name, const QString& text, const QString& icon)
{
    return m_tree.registerCategory(name, text, icon);
}

bool QViewManager::unregisterCategory(const QString& name)
{
    return m_tree.unregisterCategory(name);
}

bool QViewManager::fillItems(QDomNode parent, const QString& categoryName, int flags)
{
    // A view element is copied only when its "object" attribute names a registered factory with
    // the flags, so items of a type no longer registered are dropped. The result is true whatever
    // was copied.
    m_tree.fillItems(parent, categoryName, [&](QDomNode& copy, const QDomElement& view) {
        ViewFactoryInterface* f = m_factories.value(view.attribute(QStringLiteral("object")));
        if (f && f->hasFlags(flags))
            copy.appendChild(QCategoryTree::shallowCopyFor(parent, view));
    });
    return true;
}

bool QViewManager::fillAllItems(QDomNode parent)
{
    return fillItems(parent, QString(), 0);
}

bool QViewManager::registerView(const QString& type, const QString& categoryName, const QString& text,
                                const QString& icon, ViewFactoryInterface* factory)
{
    QDomElement c = m_tree.category(categoryName);
    // Refused for a type already held, or for a category that is named but not in the tree; then
    // the factory is not taken. An empty category registers the factory without a listed item.
    if (m_factories.contains(type) || (!categoryName.isEmpty() && c.isNull()))
        return false;
    m_factories.insert(type, factory);
    if (!categoryName.isEmpty())
        m_tree.appendItem(c, type, text, icon);
    return true;
}

bool QViewManager::unregisterView(const QString& type)
{
    if (!m_factories.remove(type))
        return false;
    m_tree.removeItem(type);
    return true;
}

bool QViewManager::isRegistered(const QString& name)
{
    // Looks up objectIdPrefix(name) rather than the name, while registerView stores the type as
    // given.
    return m_factories.contains(objectIdPrefix(name));
}

bool QViewManager::hasFlags(const QString& name, int mask)
{
    ViewFactoryInterface* f = factory(name);
    return f && f->hasFlags(mask);
}

QWidget* QViewManager::createView(QWidget* parent, const QString& name, LocalSettingsInterface* local,
                                  GlobalSettingsInterface* global, const QVariantHash& context)
{
    if (ViewFactoryInterface* f = factory(name)) {
        if (QWidget* view = f->createView(parent, name, local, global, context))
            return view;
    }
    // Without a factory, or when it makes no view, both settings objects are deleted here, so the
    // caller never keeps them.
    delete global;
    delete local;
    return nullptr;
}

ViewFactoryInterface* QViewManager::factory(const QString& name) const
{
    return m_factories.value(objectIdPrefix(name));
}
