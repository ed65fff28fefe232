#include "QGridLayoutGroupActionFactory.h"

#include "GridLayoutManagerInterface.h"
#include "KovInterface.h"

QAction* QGridLayoutGroupActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    // LATER (QGridLayoutGroupAction, issue 42): the action made with (root, id, params, parent).
    Q_UNUSED(parent)
    Q_UNUSED(id)
    Q_UNUSED(params)
    return nullptr;
}

void QGridLayoutGroupActionFactory::listItems(QDomNode& parent)
{
    if (GridLayoutManagerInterface* layouts = m_kov ? m_kov->gridLayoutManager() : nullptr)
        layouts->appendTree(parent);
}
