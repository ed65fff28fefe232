#pragma once

class QByteArray;
class QString;

// Byte-for-byte copies of a file as it was before the program changed or
// replaced it, kept hidden beside it (the settings-file synchronisation takes
// only the files that are not hidden, so it neither uploads a copy nor
// deletes one as a file the server does not know) and named after their
// contents, ".<name>.<kind>-<16 hex digits of SHA-1>": the same bytes
// received again keep one copy. At most `Kept` copies of one file and kind
// stay; a new one pushes out the oldest.
class KeptFileCopy
{
public:
    static constexpr int Kept = 3;

    // The copy of `bytes`, the contents of the file at `path`; empty with
    // `failure` set when it cannot be written.
    static QString keep(const QString& path, const QByteArray& bytes, const QString& kind, QString* failure);
};
