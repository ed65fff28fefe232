/*
 * Creates layout group actions and lists the layout tree, taken from the layout manager, under the
 * given node.
 */
#include "QGridLayoutGroupActionFactory.h"

#include "QGridLayoutGroupAction.h"
#include "GridLayoutManagerInterface.h"
#include "KovInterface.h"

#include <new>

QAction* QGridLayoutGroupActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    return new (std::nothrow) QGridLayoutGroupAction(m_kov, id, params, parent);
}

void QGridLayoutGroupActionFactory::listItems(QDomNode& parent)
{
    // Without a layout manager nothing is appended.
    if (GridLayoutManagerInterface* layouts = m_kov ? m_kov->gridLayoutManager() : nullptr)
        layouts->appendTree(parent);
}
