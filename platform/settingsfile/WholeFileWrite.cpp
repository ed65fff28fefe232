/*
 * Writes the bytes to a temporary file named after the target with a random six-character suffix,
 * forces them to disk, sets the permissions, and renames that file over the target. On any failure
 * before the rename, the temporary file is removed with `out`.
 */
#include "WholeFileWrite.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryFile>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool WholeFileWrite::write(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions,
                           QString* failure)
{
    QTemporaryFile out(path + QStringLiteral(".XXXXXX"));
    // fsync comes before the rename, so the target name never points at a file whose bytes are not
    // yet on disk, even after a crash.
    if (!out.open() || out.write(bytes) != bytes.size() || !out.flush() || ::fsync(out.handle()) != 0
        || !out.setPermissions(permissions)) {
        *failure = out.errorString();
        return false;
    }
    if (::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        *failure = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    out.setAutoRemove(false);
    return true;
}
