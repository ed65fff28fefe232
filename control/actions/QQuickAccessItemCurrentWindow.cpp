/*
 * Lists the windows through the window base and, for a chosen row, makes that window current.
 */
#include "QQuickAccessItemCurrentWindow.h"

#include "KovInterface.h"
#include "WindowManagerInterface.h"

QQuickAccessItemCurrentWindow::QQuickAccessItemCurrentWindow(KovInterface* root)
    : QQuickAccessWindowItem(root)
{
}

QString QQuickAccessItemCurrentWindow::title()
{
    return tr("Set current window");
}

QString QQuickAccessItemCurrentWindow::id()
{
    return QStringLiteral("monitor");
}

// An empty name from windowAt means the row is unknown, and nothing changes.
bool QQuickAccessItemCurrentWindow::invoke(int index)
{
    const QString name = windowAt(index);
    if (name.isEmpty())
        return false;
    m_root->windowManager()->setCurrent(name);
    return true;
}
