#pragma once

#include <QIcon>
#include <QString>

class IfNotify;
class KovInterface;
class QWidget;

// What the application actions share of the root: icons by name and state
// (0 plain, 1 on, 2 off, 3 not available) and the window a view is shown
// in. The GUI thread's queue for core notifications is the root's
// guiTaskQueue (KovCoreAccess.h).

// A null icon without a root or an icon manager.
QIcon appActionIcon(KovInterface* kov, const QString& name, int state);

// Core's notifier of changes to its devices: a channel named by its server
// after the channel was attached is one. Null without core.
IfNotify* deviceChangeNotify(KovInterface* kov);

// Sets the view of the named window, or of the current one when the name is
// empty; false (changing nothing) without a window manager or a window.
bool showViewInWindow(KovInterface* kov, const QString& window, const QString& view);

// Shows a window normally, wholly on its screen, and brings it to the
// front; nothing for null.
void showAndActivate(QWidget* window);
