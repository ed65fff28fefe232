#pragma once

#include <QIcon>
#include <QString>

class IfTaskQueue;
class KovInterface;
class QWidget;

// What the application actions share of the root: icons by name and state
// (0 plain, 1 on, 2 off, 3 not available), the GUI thread's task queue for
// core notifications, and the window a view is shown in.

// A null icon without a root or an icon manager.
QIcon appActionIcon(KovInterface* kov, const QString& name, int state);

// Null without a root or before the root made its GUI-thread scheduler.
IfTaskQueue* appActionGuiQueue(KovInterface* kov);

// Sets the view of the named window, or of the current one when the name is
// empty; false (changing nothing) without a window manager or a window.
bool showViewInWindow(KovInterface* kov, const QString& window, const QString& view);

// Shows a window normally and brings it to the front; nothing for null.
void showAndActivate(QWidget* window);
