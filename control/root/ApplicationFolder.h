#pragma once

#include <QString>

// The control's one source of the application folder: the folder its own
// library was loaded from. Installed, that is the host program's folder; a
// container that loads a copy of the control from elsewhere gets the copy's
// folder, where core and the plug-ins beside it are loaded from.
QString applicationFolder();

// Replaces the folder for white-box tests, which link the control's objects
// into their own executable; an empty folder returns to the library's own.
void setApplicationFolder(const QString& folder);
