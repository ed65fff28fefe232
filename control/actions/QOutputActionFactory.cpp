#include "QOutputActionFactory.h"

#include "ChannelTree.h"

QAction* QOutputActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    // LATER (QOutputAction, issue 42): the action made with (root, id, params, parent).
    Q_UNUSED(parent)
    Q_UNUSED(id)
    Q_UNUSED(params)
    return nullptr;
}

void QOutputActionFactory::listItems(QDomNode& parent)
{
    appendChannelTree(m_kov, QStringLiteral("output"), parent);
}
