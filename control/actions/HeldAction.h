#pragma once

class QAction;

// Whether the action runs while it is held, as the PTZ motions do: it is
// checkable and carries the property "uncheckAfterRelease" (true). A key or
// button checks it on press and unchecks it on release.
bool isHeldAction(const QAction* action);
