/*
 * Lists the tabs of the current window and, for a chosen row, switches that window to the tab.
 * Both fillItems and invoke look up the current window through currentWindow, so a row applies to
 * whatever window is current when it is invoked.
 */
#include "QQuickAccessItemCurrentTab.h"

#include "KovInterface.h"
#include "MainApplicationWindowInterface.h"
#include "QItemActionFactory.h"
#include "WindowManagerInterface.h"

#include <QDomNode>

QQuickAccessItemCurrentTab::QQuickAccessItemCurrentTab(KovInterface* root)
    : m_root(root)
{
}

QString QQuickAccessItemCurrentTab::title()
{
    return tr("Set current tab");
}

QString QQuickAccessItemCurrentTab::id()
{
    return QStringLiteral("tab");
}

// The row ids combine the tab index and the window name: the tab at index 2 of window "w" gets
// "tab2.w". Every row uses the same "tab" last argument.
void QQuickAccessItemCurrentTab::fillItems(QDomNode& parent)
{
    QString name;
    MainApplicationWindowInterface* window = currentWindow(&name);
    // If the current window is not a main application window, or there is no window manager, the
    // list stays empty.
    if (!window)
        return;
    const QStringList tabs = window->tabList();
    for (int i = 0; i < tabs.size(); ++i)
        QItemActionFactory::appendItem(parent, QStringLiteral("tab%1.%2").arg(i).arg(name), tabs.at(i),
                                       QStringLiteral("tab"));
}

bool QQuickAccessItemCurrentTab::invoke(int index)
{
    QString name;
    MainApplicationWindowInterface* window = currentWindow(&name);
    // The bounds are checked against the tab list as it is now, not as it was when the rows were
    // filled.
    if (!window || index < 0 || index >= window->tabList().size())
        return false;
    window->setCurrTab(index);
    return true;
}

// Writes the window name only when a window manager exists. Otherwise name is left as the caller
// passed it.
MainApplicationWindowInterface* QQuickAccessItemCurrentTab::currentWindow(QString* name) const
{
    WindowManagerInterface* windows = m_root ? m_root->windowManager() : nullptr;
    if (!windows)
        return nullptr;
    *name = windows->current();
    // The control's windows are main application views, which offer their
    // tabs through this interface.
    return qobject_cast<MainApplicationWindowInterface*>(windows->window(*name));
}
