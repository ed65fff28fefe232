/*
 * Searches item XML for an element by attribute value and starts new item documents. findXmlItem
 * narrows the search to the "object" attribute, and newItemRoot discards whatever the document
 * held before.
 */
#include "ItemXml.h"

#include <QString>

namespace {

bool matches(const QDomElement& element, const QString& attribute, const QString& value)
{
    // hasAttribute is checked first because attribute() returns an empty string when the attribute
    // is missing, so an empty value would otherwise match elements without it.
    return element.hasAttribute(attribute) && element.attribute(attribute) == value;
}

// Depth-first in document order: with children A (having child B) and C, B is tested before C when
// recursive, and only A and C otherwise.
QDomElement findBelow(const QDomElement& root, const QString& attribute, const QString& value, bool recursive)
{
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (matches(child, attribute, value))
            return child;
        if (recursive) {
            const QDomElement found = findBelow(child, attribute, value, true);
            if (!found.isNull())
                return found;
        }
    }
    return QDomElement();
}

} // namespace

QDomElement findXmlElement(const QDomElement& root, const QString& attribute, const QString& value, bool recursive)
{
    if (matches(root, attribute, value))
        return root;
    return findBelow(root, attribute, value, recursive);
}

QDomElement findXmlItem(const QDomElement& root, const QString& object, bool recursive)
{
    return findXmlElement(root, QStringLiteral("object"), object, recursive);
}

QDomDocument ownerDocumentOf(const QDomNode& node)
{
    return node.isDocument() ? node.toDocument() : node.ownerDocument();
}

QDomElement newItemRoot(QDomDocument* document)
{
    *document = QDomDocument();
    QDomElement root = document->createElement(QStringLiteral("item"));
    document->appendChild(root);
    return root;
}
