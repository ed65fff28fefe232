#pragma once

#include <QString>

// A file id names a settings file towards the management server and becomes
// part of a local path (id + ".ini"). Only an id that names exactly one entry
// inside its folder is ever used: not empty, no "/", "\", ".." or NUL (the
// rule core applies to its own per-server files).
bool isSafeFileId(const QString& id);

// The id on one readable line, for log lines and messages: NUL, line breaks
// and other control characters escaped.
QString printableFileId(const QString& id);
