/*
 * Toggles the window behind a chosen row of the window list: a minimised window is restored and
 * made active, and any other is minimised.
 */
#include "QQuickAccessItemMonitors.h"

#include "KovInterface.h"
#include "WindowManagerInterface.h"

#include <QApplication>
#include <QWidget>

QQuickAccessItemMonitors::QQuickAccessItemMonitors(KovInterface* root)
    : QQuickAccessWindowItem(root)
{
}

QString QQuickAccessItemMonitors::title()
{
    return tr("Show window");
}

QString QQuickAccessItemMonitors::id()
{
    return QStringLiteral("monitor");
}

bool QQuickAccessItemMonitors::invoke(int index)
{
    const QString name = windowAt(index);
    if (name.isEmpty())
        return false;
    auto* window = qobject_cast<QWidget*>(m_root->windowManager()->window(name));
    // A row whose name has no widget still returns true, so the pop-up takes it as handled
    // although nothing changes.
    if (!window)
        return true;
    if (!window->isActiveWindow())
        window->activateWindow();
    if (window->isMinimized()) {
        window->showNormal();
        QApplication::setActiveWindow(window);
    } else {
        window->showMinimized();
    }
    return true;
}
