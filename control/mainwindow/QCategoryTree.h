#pragma once

#include <QDomDocument>
#include <QDomElement>

#include <functional>

// The listing tree of a registry: categories ("item" elements with
// "category", "text" and "icon") in registration order under a root "item",
// each holding its registered items ("object", "text", "icon") in
// registration order. The registries keep their factories themselves.
class QCategoryTree
{
    Q_DISABLE_COPY(QCategoryTree)

public:
    QCategoryTree();

    void setRootText(const QString& text);

    // Appends a copy (attributes only) of every category; false when there
    // is none.
    bool fillCategories(QDomNode& parent) const;
    // False when a category of that name exists.
    bool registerCategory(const QString& name, const QString& text, const QString& icon);
    // Removes the category with its items; false when there is none.
    bool unregisterCategory(const QString& name);
    // Null when there is none.
    QDomElement category(const QString& name) const;

    void appendItem(QDomElement category, const QString& object, const QString& text, const QString& icon);
    // The first item of that object over all categories, in order; null
    // when none.
    QDomElement findItem(const QString& object) const;
    // Removes findItem(object); false when there is none.
    bool removeItem(const QString& object);

    // Per category named `category` (every category for an empty name) a
    // copy, attributes only, that `fill` gets once per registered item to
    // append what it offers; the copy joins `parent` only when it received
    // a child.
    using ItemFiller = std::function<void(QDomNode& copy, const QDomElement& item)>;
    void fillItems(QDomNode& parent, const QString& category, const ItemFiller& fill) const;

    // A copy of the element, attributes only, made by the document of `parent`.
    static QDomNode shallowCopyFor(const QDomNode& parent, const QDomElement& element);

private:
    QDomDocument m_document;
    // Made by the document and never inserted into it.
    QDomElement m_root;
};
