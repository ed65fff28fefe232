/*
 * Ties an action to one layout id. The layout manager's change signal refreshes the icon, text and
 * enabled state, and a trigger shows the layout in the window named by the context.
 */
#include "QGridLayoutAction.h"

#include "AppActionSupport.h"
#include "GridLayoutManagerInterface.h"
#include "KovInterface.h"
#include "QGridLayoutManager.h"
#include "ShownText.h"

QGridLayoutAction::QGridLayoutAction(KovInterface* kov, const QString& id, const QVariantHash& params,
                                     QObject* parent)
    : QAction(parent)
    , m_kov(kov)
    , m_layoutId(id)
    , m_context(params)
{
    // The window name is taken once, at construction.
    m_windowName = m_context.window();
    connect(this, &QAction::triggered, this, &QGridLayoutAction::onTriggered);
    if (QGridLayoutManager* layouts = kov ? kov->layouts() : nullptr)
        connect(layouts, &QGridLayoutManager::layoutChanged, this, &QGridLayoutAction::updateLayout);
    updateLayout();
}

void QGridLayoutAction::updateLayout()
{
    GridLayoutManagerInterface* layouts = m_kov ? m_kov->gridLayoutManager() : nullptr;
    setIcon(appActionIcon(m_kov, m_layoutId, 0));
    // Without a layout manager the text is empty and the action is disabled; the element text is
    // shortened by ShownText::cut.
    setText(layouts ? ShownText::cut(layouts->elementText(m_layoutId)) : QString());
    setEnabled(layouts && layouts->isRegistered(m_layoutId));
}

void QGridLayoutAction::onTriggered()
{
    // Keys and containers trigger actions even while they are disabled: a
    // layout that is not in the tree is never shown.
    if (!isEnabled())
        return;
    showViewInWindow(m_kov, m_windowName, m_layoutId);
}
