#include "QQuickAccessWindowItem.h"

#include "KovInterface.h"
#include "WindowManagerInterface.h"

QQuickAccessWindowItem::QQuickAccessWindowItem(KovInterface* root)
    : m_root(root)
{
}

void QQuickAccessWindowItem::fillItems(QDomNode& parent)
{
    if (WindowManagerInterface* windows = m_root ? m_root->windowManager() : nullptr)
        windows->fillItems(parent);
}

QString QQuickAccessWindowItem::windowAt(int index) const
{
    WindowManagerInterface* windows = m_root ? m_root->windowManager() : nullptr;
    if (!windows || index < 0)
        return QString();
    // Counted as the list was written: a name registered without a window
    // has no row, and the rows after it must not shift onto other windows.
    int row = 0;
    for (const QString& name : windows->windows()) {
        if (!windows->window(name))
            continue;
        if (row++ == index)
            return name;
    }
    return QString();
}
