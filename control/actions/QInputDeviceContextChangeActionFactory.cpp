/*
 * Builds context-change actions and lists one item for each of the PTZ, view and zoom input
 * contexts, the object being the family name, a dot and the context's id, with that id also used
 * as the icon.
 */
#include "QInputDeviceContextChangeActionFactory.h"

#include "QInputDeviceContextChangeAction.h"
#include "InputDeviceContextInterface.h"
#include "KovInterface.h"

#include <new>

QAction* QInputDeviceContextChangeActionFactory::createAction(QObject* parent, const QString& id,
                                                              const QVariantHash& params)
{
    return new (std::nothrow) QInputDeviceContextChangeAction(m_kov, id, params, parent);
}

void QInputDeviceContextChangeActionFactory::listItems(QDomNode& parent)
{
    InputDeviceContextInterface* input = m_kov ? m_kov->inputDeviceContext() : nullptr;
    // Without a root or an input context interface the listing is left empty.
    if (!input)
        return;
    for (InputContext context : {InputContextPtz, InputContextView, InputContextZoom}) {
        const QString id = input->contextId(context);
        appendItem(parent, QStringLiteral("InputDeviceContextChangeAction.") + id, input->contextName(context), id);
    }
}
