#include "QInputActionFactory.h"

#include "ChannelTree.h"

QAction* QInputActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    // LATER (QInputAction, issue 42): the action made with (root, id, params, parent).
    Q_UNUSED(parent)
    Q_UNUSED(id)
    Q_UNUSED(params)
    return nullptr;
}

void QInputActionFactory::listItems(QDomNode& parent)
{
    appendChannelTree(m_kov, QStringLiteral("input"), parent);
}
