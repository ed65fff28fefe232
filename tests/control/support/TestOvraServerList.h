#pragma once

#include <QString>

// Writes core's settings of a profile so that connecting it connects one
// recording server on 127.0.0.1 at `port` (login "op", password "pw").
// `coreSettingsPath` is core's option "settings_path".
void writeOvraServerList(const QString& coreSettingsPath, const QString& profile, int port);
