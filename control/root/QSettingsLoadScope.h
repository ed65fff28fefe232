#pragma once

#include <QtGlobal>

class QSettingsGroup;

// Marks the reading back of stored state (a view and everything it makes
// while it loads). Meanwhile per-server groups that are written keep what
// they are given in memory; each file so written goes to disk once, when the
// outermost load ends. Without it every view made by a load would write its
// file again, and a long stored list would cost the square of its length.
// GUI thread only, like the settings groups.
class QSettingsLoadScope
{
    Q_DISABLE_COPY(QSettingsLoadScope)

public:
    QSettingsLoadScope();
    // The outermost one writes the files held back.
    ~QSettingsLoadScope();

    static bool isLoading();
    // Holds the group's write to disk back until the outermost load ends;
    // false outside a load, when the caller writes now.
    static bool deferSync(QSettingsGroup* group);
};
