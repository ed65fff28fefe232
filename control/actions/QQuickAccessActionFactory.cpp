/*
 * Builds quick access actions from ids and lists one entry for each item the quick access manager
 * holds.
 */
#include "QQuickAccessActionFactory.h"

#include "QQuickAccessAction.h"
#include "QQuickAccessManager.h"
#include "QuickAccessItemInterface.h"

QAction* QQuickAccessActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    return new QQuickAccessAction(m_kov, id, params, parent);
}

// Appends one entry per manager item. Its id is the family prefix plus the item's key, the same
// key QQuickAccessAction later cuts back out of the id.
void QQuickAccessActionFactory::listItems(QDomNode& parent)
{
    QQuickAccessManager* manager = quickAccessManager(m_kov);
    // Without a quick access manager the list is left empty.
    if (!manager)
        return;
    for (const QString& key : manager->itemIds()) {
        QuickAccessItemInterface* item = manager->item(key);
        appendItem(parent, QStringLiteral("QuickAccessAction.") + key, item->title(), item->id());
    }
}
