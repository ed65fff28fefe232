#include "QViewManager.h"

#include "GlobalSettingsInterface.h"
#include "ItemXml.h"
#include "LocalSettingsInterface.h"
#include "ObjectIdPrefix.h"
#include "ViewFactoryInterface.h"

#include <QCoreApplication>

namespace {

const QString Item = QStringLiteral("item");
const QString CategoryKey = QStringLiteral("category");
const QString ObjectKey = QStringLiteral("object");
const QString TextKey = QStringLiteral("text");
const QString IconKey = QStringLiteral("icon");

// A copy of the element, attributes only, made by the document of `parent`.
QDomNode shallowCopyFor(const QDomNode& parent, const QDomElement& element)
{
    return ownerDocumentOf(parent).importNode(element, false);
}

// Appends an "item" named by `key` = `name` with its text and icon.
void appendItem(QDomElement& parent, const QString& key, const QString& name, const QString& text,
                const QString& icon)
{
    QDomElement element = parent.ownerDocument().createElement(Item);
    element.setAttribute(key, name);
    element.setAttribute(TextKey, text);
    element.setAttribute(IconKey, icon);
    parent.appendChild(element);
}

} // namespace

QViewManager::QViewManager() : m_root(m_document.createElement(Item)) {}

QViewManager::~QViewManager()
{
    qDeleteAll(m_factories);
}

void QViewManager::init()
{
    m_root.setAttribute(TextKey, QStringLiteral("Categories"));
    registerCategory(QStringLiteral("Server"), QCoreApplication::translate("QViewManager", "Server"), QString());
    registerCategory(QStringLiteral("Main"), QCoreApplication::translate("QViewManager", "Main views"), QString());
    registerCategory(QStringLiteral("Other"), QCoreApplication::translate("QViewManager", "Other views"), QString());
}

bool QViewManager::fillCategories(QDomNode parent)
{
    bool any = false;
    for (QDomElement c = m_root.firstChildElement(Item); !c.isNull(); c = c.nextSiblingElement(Item)) {
        parent.appendChild(shallowCopyFor(parent, c));
        any = true;
    }
    return any;
}

bool QViewManager::registerCategory(const QString& name, const QString& text, const QString& icon)
{
    if (!category(name).isNull())
        return false;
    appendItem(m_root, CategoryKey, name, text, icon);
    return true;
}

bool QViewManager::unregisterCategory(const QString& name)
{
    QDomElement element = category(name);
    if (element.isNull())
        return false;
    m_root.removeChild(element);
    return true;
}

bool QViewManager::fillItems(QDomNode parent, const QString& categoryName, int flags)
{
    for (QDomElement c = m_root.firstChildElement(Item); !c.isNull(); c = c.nextSiblingElement(Item)) {
        if (!categoryName.isEmpty() && c.attribute(CategoryKey) != categoryName)
            continue;
        QDomNode copy = shallowCopyFor(parent, c);
        bool any = false;
        for (QDomElement view = c.firstChildElement(Item); !view.isNull(); view = view.nextSiblingElement(Item)) {
            ViewFactoryInterface* f = m_factories.value(view.attribute(ObjectKey));
            if (f && f->hasFlags(flags)) {
                copy.appendChild(shallowCopyFor(parent, view));
                any = true;
            }
        }
        if (any)
            parent.appendChild(copy);
    }
    return true;
}

bool QViewManager::fillAllItems(QDomNode parent)
{
    return fillItems(parent, QString(), 0);
}

bool QViewManager::registerView(const QString& type, const QString& categoryName, const QString& text,
                                const QString& icon, ViewFactoryInterface* factory)
{
    QDomElement c = category(categoryName);
    if (m_factories.contains(type) || (!categoryName.isEmpty() && c.isNull()))
        return false;
    m_factories.insert(type, factory);
    if (!categoryName.isEmpty())
        appendItem(c, ObjectKey, type, text, icon);
    return true;
}

bool QViewManager::unregisterView(const QString& type)
{
    if (!m_factories.contains(type))
        return false;
    m_factories.remove(type);
    for (QDomElement c = m_root.firstChildElement(Item); !c.isNull(); c = c.nextSiblingElement(Item)) {
        const QDomElement item = findXmlItem(c, type, false);
        if (!item.isNull() && item != c) {
            c.removeChild(item);
            break;
        }
    }
    return true;
}

bool QViewManager::isRegistered(const QString& name)
{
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
    delete global;
    delete local;
    return nullptr;
}

QDomElement QViewManager::category(const QString& name) const
{
    for (QDomElement c = m_root.firstChildElement(Item); !c.isNull(); c = c.nextSiblingElement(Item)) {
        if (c.attribute(CategoryKey) == name)
            return c;
    }
    return QDomElement();
}

ViewFactoryInterface* QViewManager::factory(const QString& name) const
{
    return m_factories.value(objectIdPrefix(name));
}
