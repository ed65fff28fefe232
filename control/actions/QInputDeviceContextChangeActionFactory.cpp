#include "QInputDeviceContextChangeActionFactory.h"

#include "InputDeviceContextInterface.h"
#include "KovInterface.h"

QAction* QInputDeviceContextChangeActionFactory::createAction(QObject* parent, const QString& id,
                                                              const QVariantHash& params)
{
    // LATER (QInputDeviceContextChangeAction, issue 42): the action made with (root, id, params, parent).
    Q_UNUSED(parent)
    Q_UNUSED(id)
    Q_UNUSED(params)
    return nullptr;
}

void QInputDeviceContextChangeActionFactory::listItems(QDomNode& parent)
{
    InputDeviceContextInterface* input = m_kov ? m_kov->inputDeviceContext() : nullptr;
    if (!input)
        return;
    for (InputContext context : {InputContextPtz, InputContextView, InputContextZoom}) {
        const QString id = input->contextId(context);
        appendItem(parent, QStringLiteral("InputDeviceContextChangeAction.") + id, input->contextName(context), id);
    }
}
