#include "AppActionSupport.h"

#include "IconManagerInterface.h"
#include "IfApp.h"
#include "IfDeviceManager.h"
#include "KeepWidgetOnScreen.h"
#include "KovInterface.h"
#include "WindowManagerInterface.h"
#include "WindowStateInterface.h"

#include <QWidget>

QIcon appActionIcon(KovInterface* kov, const QString& name, int state)
{
    IconManagerInterface* icons = kov ? kov->iconManager() : nullptr;
    return icons ? icons->icon(name, state) : QIcon();
}

IfNotify* deviceChangeNotify(KovInterface* kov)
{
    IfApp* app = kov ? kov->app() : nullptr;
    IfDeviceManager* devices = app ? app->deviceManager() : nullptr;
    return devices ? devices->changeNotify() : nullptr;
}

bool showViewInWindow(KovInterface* kov, const QString& window, const QString& view)
{
    WindowManagerInterface* windows = kov ? kov->windowManager() : nullptr;
    if (!windows)
        return false;
    const QString name = window.isEmpty() ? windows->current() : window;
    if (name.isEmpty())
        return false;
    WindowStateInterface* state = windows->windowStateInterface(name);
    if (!state)
        return false;
    state->setView(view);
    return true;
}

void showAndActivate(QWidget* window)
{
    if (!window)
        return;
    // A window reopens where it was last, and that place may now lie off
    // every screen (a screen gone, a smaller one, a stored place beyond the
    // edge): it comes back onto its screen before it shows.
    keepWidgetOnScreen(window);
    window->showNormal();
    window->raise();
    window->activateWindow();
}
