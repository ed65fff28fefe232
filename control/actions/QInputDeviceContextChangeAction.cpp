/*
 * Resolves the id's context once at construction. A trigger passes the id string to the input
 * context, and contextChanged redraws the icon by comparing the new context with the resolved one.
 */
#include "QInputDeviceContextChangeAction.h"

#include "IconManagerInterface.h"
#include "KovInterface.h"
#include "QInputDeviceContext.h"

QInputDeviceContextChangeAction::QInputDeviceContextChangeAction(KovInterface* kov, const QString& id,
                                                                 const QVariantHash& params, QObject* parent)
    : QAction(parent)
    , m_contextId(id.section(QLatin1Char('.'), 1, 1))
    , m_kov(kov)
    , m_context(InputContextDefault)
{
    Q_UNUSED(params)
    InputDeviceContextInterface* input = m_kov ? m_kov->inputDeviceContext() : nullptr;
    if (input)
        m_context = input->contextFromId(m_contextId);
    connect(this, &QAction::triggered, this, &QInputDeviceContextChangeAction::changeContext);
    if (QInputDeviceContext* object = m_kov ? m_kov->input() : nullptr)
        connect(object, &QInputDeviceContext::contextChanged, this, &QInputDeviceContextChangeAction::changeIcon);
    // Without the input context interface the action gets no text and no initial icon.
    if (!input)
        return;
    setText(input->contextName(m_context));
    changeIcon(input->context());
}

void QInputDeviceContextChangeAction::changeContext()
{
    if (InputDeviceContextInterface* input = m_kov ? m_kov->inputDeviceContext() : nullptr)
        input->setContext(m_contextId);
}

void QInputDeviceContextChangeAction::changeIcon(InputContext context)
{
    if (IconManagerInterface* icons = m_kov ? m_kov->iconManager() : nullptr)
        setIcon(icons->icon(m_contextId, context == m_context ? 1 : 2));
}
