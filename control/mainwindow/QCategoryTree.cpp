/*
 * Keeps a two-level tree of "item" elements in its own DOM document: categories under a root, and
 * items under categories. Categories are keyed by their "category" attribute and items are found
 * by "object". fillCategories and fillItems copy parts of the tree into another node's document,
 * with each category copied without its children, so callers can build menus or trees from it.
 */
#include "QCategoryTree.h"

#include "ItemXml.h"

namespace {

const QString CategoryItem = QStringLiteral("item");
const QString CategoryKey = QStringLiteral("category");
const QString ObjectKey = QStringLiteral("object");
const QString TextKey = QStringLiteral("text");
const QString IconKey = QStringLiteral("icon");

} // namespace

// The root is created by the document but is not appended to it here, so the tree hangs under
// m_root.
QCategoryTree::QCategoryTree()
    : m_root(m_document.createElement(CategoryItem))
{}

void QCategoryTree::setRootText(const QString& text)
{
    m_root.setAttribute(TextKey, text);
}

bool QCategoryTree::fillCategories(QDomNode& parent) const
{
    // True only when at least one category was copied, so the caller knows whether anything was
    // added.
    bool any = false;
    for (QDomElement c = m_root.firstChildElement(CategoryItem); !c.isNull(); c = c.nextSiblingElement(CategoryItem)) {
        // The copy carries the category's attributes but none of its items.
        parent.appendChild(shallowCopyFor(parent, c));
        any = true;
    }
    return any;
}

bool QCategoryTree::registerCategory(const QString& name, const QString& text, const QString& icon)
{
    // A name that is already registered is refused with false, and the first registration stays.
    if (!category(name).isNull())
        return false;
    QDomElement element = m_document.createElement(CategoryItem);
    element.setAttribute(CategoryKey, name);
    element.setAttribute(TextKey, text);
    element.setAttribute(IconKey, icon);
    m_root.appendChild(element);
    return true;
}

bool QCategoryTree::unregisterCategory(const QString& name)
{
    QDomElement element = category(name);
    if (element.isNull())
        return false;
    m_root.removeChild(element);
    return true;
}

QDomElement QCategoryTree::category(const QString& name) const
{
    for (QDomElement c = m_root.firstChildElement(CategoryItem); !c.isNull(); c = c.nextSiblingElement(CategoryItem)) {
        if (c.attribute(CategoryKey) == name)
            return c;
    }
    return QDomElement();
}

void QCategoryTree::appendItem(QDomElement category, const QString& object, const QString& text, const QString& icon)
{
    QDomElement element = m_document.createElement(CategoryItem);
    element.setAttribute(ObjectKey, object);
    element.setAttribute(TextKey, text);
    element.setAttribute(IconKey, icon);
    category.appendChild(element);
}

QDomElement QCategoryTree::findItem(const QString& object) const
{
    for (QDomElement c = m_root.firstChildElement(CategoryItem); !c.isNull(); c = c.nextSiblingElement(CategoryItem)) {
        // Only category children are searched, in category order. For an object name that appears
        // in two categories, the first one is found and removed.
        for (QDomElement item = c.firstChildElement(CategoryItem); !item.isNull();
             item = item.nextSiblingElement(CategoryItem)) {
            if (item.attribute(ObjectKey) == object)
                return item;
        }
    }
    return QDomElement();
}

bool QCategoryTree::removeItem(const QString& object)
{
    QDomElement item = findItem(object);
    if (item.isNull())
        return false;
    // The item is removed from whichever category holds it.
    item.parentNode().removeChild(item);
    return true;
}

void QCategoryTree::fillItems(QDomNode& parent, const QString& categoryName, const ItemFiller& fill) const
{
    for (QDomElement c = m_root.firstChildElement(CategoryItem); !c.isNull(); c = c.nextSiblingElement(CategoryItem)) {
        // An empty category name selects every category.
        if (!categoryName.isEmpty() && c.attribute(CategoryKey) != categoryName)
            continue;
        QDomNode copy = shallowCopyFor(parent, c);
        for (QDomElement item = c.firstChildElement(CategoryItem); !item.isNull();
             item = item.nextSiblingElement(CategoryItem))
            fill(copy, item);
        // A category to which the filler added nothing is left out, so the result has no empty
        // categories.
        if (copy.hasChildNodes())
            parent.appendChild(copy);
    }
}

QDomNode QCategoryTree::shallowCopyFor(const QDomNode& parent, const QDomElement& element)
{
    // importNode with deep set to false copies the element and its attributes into the target's
    // document, unattached, so the target's own document owns the copy.
    return ownerDocumentOf(parent).importNode(element, false);
}
