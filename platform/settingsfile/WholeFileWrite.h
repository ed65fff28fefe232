#pragma once

#include <QFileDevice>

class QByteArray;
class QString;

// Writes a file whole, as QSettings does: into a new file beside it that
// then takes its name, so a reader sees the old file or the new one, never
// a part of either. Qt's own class for this shares its name with one of
// core's commands, whose destructor a program linking core would call in
// its place.
class WholeFileWrite
{
public:
    // False with `failure` set when the file could not be written; the
    // file is then as it was.
    static bool write(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions,
                      QString* failure);
};
