#pragma once

#include "SettingsFileCheck.h"

#include <QStringList>

// The settings files that Qt itself reads in this process with its INI
// reader, never through the program's own settings objects: a stored value
// there that Qt's reader cannot survive ends the process as surely as one
// in the program's files. Each goes through SettingsFileCheck before Qt
// first reads it. Qt reads:
// - qt.conf in the program's folder, as the application object is made;
// - kdeglobals in every configuration folder, as the application object is
//   made, when the platform theme is KDE's (a Plasma session, whose
//   KDE_SESSION_VERSION is 5 or more);
// - QtProject.conf in every configuration folder (the user's, then the
//   system's), whenever a file dialog opens or closes and when a colour
//   dialog first needs its custom colours;
// - index.theme of an icon theme in the icon search path, when the theme's
//   icons are first looked up: every theme there is taken, since a theme
//   names the themes it falls back to in its own index.
// The file and colour dialogs write QtProject.conf, but only strings,
// numbers and byte arrays, which the check takes as they are.
class QtOwnSettingsFiles
{
public:
    // What Qt reads as the application object is made: to be checked before
    // it is. `programFolder` is where the program's executable lies.
    static QStringList readAtStart(const QString& programFolder);
    // What Qt reads once widgets are shown; `iconFolders` is the icon search
    // path (QIcon::themeSearchPaths(), known once the application object
    // exists; Qt's own resources are left out).
    static QStringList readByWidgets(const QStringList& iconFolders);
    // Checks each file. A file the check cannot mend (it may not be changed)
    // gets one more line: Qt reads it itself, as it is, and is not given the
    // mended copy.
    static void check(const QStringList& files, const SettingsFileCheck::Log& log = SettingsFileCheck::Log());
};
