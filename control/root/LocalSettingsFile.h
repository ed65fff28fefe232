#pragma once

#include <QString>

// The one file of this machine's settings, shared by every local settings
// object of the process: the given settings folder + "/kov.ini". The root sets
// it once at start, before any local settings object is made.
void setLocalSettingsFile(const QString& settingsPath);

// The file set above; empty until then.
QString localSettingsFile();
