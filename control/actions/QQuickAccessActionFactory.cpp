#include "QQuickAccessActionFactory.h"

QAction* QQuickAccessActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    // LATER (QQuickAccessAction, issue 42): the action made with (root, id, params, parent).
    Q_UNUSED(parent)
    Q_UNUSED(id)
    Q_UNUSED(params)
    return nullptr;
}

void QQuickAccessActionFactory::listItems(QDomNode& parent)
{
    // LATER (quick access manager, issue 42): cast the plug-in object
    // "QuickAccessManager" to QQuickAccessManager and list, per key of its
    // itemIds in order, "QuickAccessAction." + key with the item's title and
    // its id as icon. Without that manager the list stays empty.
    Q_UNUSED(parent)
}
