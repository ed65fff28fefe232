#include "WindowListing.h"

#include "KovInterface.h"
#include "WindowManagerInterface.h"

void listWindows(KovInterface* kov, const std::function<void(const QString& name, const QString& title)>& item)
{
    WindowManagerInterface* windows = kov ? kov->windowManager() : nullptr;
    if (!windows)
        return;
    for (const QString& name : windows->windows()) {
        // A window may have gone since the list was made.
        if (windows->window(name))
            item(name, windows->title(name));
    }
}
