/*
 * Creates input actions by core object name and lists the inputs as a per-device channel tree of
 * kind "input".
 */
#include "QInputActionFactory.h"

#include "QInputAction.h"
#include "ChannelTree.h"

#include <new>

QAction* QInputActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    return new (std::nothrow) QInputAction(m_kov, id, params, parent);
}

void QInputActionFactory::listItems(QDomNode& parent)
{
    appendChannelTree(m_kov, QStringLiteral("input"), parent);
}
