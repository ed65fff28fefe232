#pragma once

#include "QWindowSettings.h"

#include <QVector>

class LocalSettingsInterface;

// The startup window list as the machine-local settings keep it: in a
// group, "count" and one sub-group per entry ("window0", "window1", ...)
// with "enabled", "locked", "monitor" and "title".
class QWindowSettingsList : public QVector<QWindowSettings>
{
public:
    virtual ~QWindowSettingsList() = default;

    // Reads the group's list; missing keys read as their defaults.
    virtual void load(LocalSettingsInterface* group);
    // Writes "count" and the entries. Entries of a longer list saved before
    // stay in the file beyond the count and are never read again.
    virtual void save(LocalSettingsInterface* group) const;

    static QString entryName(int index);
};
