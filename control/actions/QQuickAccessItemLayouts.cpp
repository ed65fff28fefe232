/*
 * Lists the grid layouts and, for a chosen row, shows that layout in the current window. fillItems
 * copies the layout tree into the rows and records each row's object name by position, and invoke
 * reads it back.
 */
#include "QQuickAccessItemLayouts.h"

#include "GridLayoutManagerInterface.h"
#include "ItemXml.h"
#include "KovInterface.h"
#include "QWindowState.h"
#include "WindowManagerInterface.h"

#include <QDomDocument>

QQuickAccessItemLayouts::QQuickAccessItemLayouts(KovInterface* root)
    : m_root(root)
{
}

QString QQuickAccessItemLayouts::title()
{
    return tr("Set current layout");
}

QString QQuickAccessItemLayouts::id()
{
    return QStringLiteral("layout");
}

// The map is cleared first, so rows from an earlier fill cannot be invoked after a failed one.
void QQuickAccessItemLayouts::fillItems(QDomNode& parent)
{
    m_layouts.clear();
    GridLayoutManagerInterface* layouts = m_root ? m_root->gridLayoutManager() : nullptr;
    if (!layouts)
        return;
    QDomDocument tree;
    QDomElement root = tree.createElement(QStringLiteral("root"));
    tree.appendChild(root);
    layouts->appendTree(root);
    QDomDocument target = ownerDocumentOf(parent);
    // elementsByTagName finds item elements at every depth, in document order. A group G holding
    // L1 and L2 gives three entries, G, L1 and L2, each copied in full as a row.
    const QDomNodeList items = tree.elementsByTagName(QStringLiteral("item"));
    for (int k = 0; k < items.size(); ++k) {
        const QDomElement item = items.at(k).toElement();
        // The pop-up reads only the entries right under the parent, so the
        // layouts inside a copied group still get rows of their own.
        QDomElement copy = target.importNode(item, true).toElement();
        parent.appendChild(copy);
        // The key k is the row's position among the copied entries, which matches the row index
        // the pop-up passes to invoke.
        m_layouts.insert(k, item.attribute(QStringLiteral("object")));
    }
}

bool QQuickAccessItemLayouts::invoke(int index)
{
    WindowManagerInterface* windows = m_root ? m_root->windowManager() : nullptr;
    if (!windows || !m_layouts.contains(index))
        return false;
    // Returns true even when the current window has no state to set the view on.
    if (QWindowState* state = windows->windowState(windows->current()))
        state->setView(m_layouts.value(index));
    return true;
}
