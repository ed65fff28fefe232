/*
 * Implements the shared helpers: the item element added to a listing, and the tail of a dotted id
 * that factories hand to their actions.
 */
#include "QItemActionFactory.h"

#include "ItemXml.h"

QDomElement QItemActionFactory::appendItem(QDomNode& node, const QString& object, const QString& text,
                                           const QString& icon)
{
    QDomElement item = ownerDocumentOf(node).createElement(QStringLiteral("item"));
    item.setAttribute(QStringLiteral("object"), object);
    item.setAttribute(QStringLiteral("text"), text);
    item.setAttribute(QStringLiteral("icon"), icon);
    node.appendChild(item);
    return item;
}

QString QItemActionFactory::lastFields(const QString& id, int count)
{
    // Negative section indices count from the end: "PtzPreset.recall.3" gives "3" with count 1 and
    // "recall.3" with count 2.
    return id.section(QLatin1Char('.'), -count, -1);
}
