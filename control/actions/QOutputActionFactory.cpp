/*
 * Creates output actions from the whole id, unchanged, and leaves the listing to the channel tree
 * helper for the "output" objects.
 */
#include "QOutputActionFactory.h"

#include "QOutputAction.h"
#include "ChannelTree.h"

#include <new>

QAction* QOutputActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    return new (std::nothrow) QOutputAction(m_kov, id, params, parent);
}

void QOutputActionFactory::listItems(QDomNode& parent)
{
    appendChannelTree(m_kov, QStringLiteral("output"), parent);
}
