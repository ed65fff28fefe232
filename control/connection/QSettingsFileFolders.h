#pragma once

#include "QSettingsFileBlock.h"

#include <QDir>
#include <QString>

class QByteArray;
class QSettingsFileList;

// The two local folders of one profile's synchronised settings files: the
// GUI folder, where the control's settings storage keeps the profile's
// files, and core's folder of the profile's per-server files. A file id is
// stored as id + ".ini" in the folder its server entry names.
class QSettingsFileFolders
{
public:
    QSettingsFileFolders() = default;
    // Creates each folder, with all missing parents, when it does not exist.
    QSettingsFileFolders(const QString& guiFolder, const QString& coreFolder);

    // Both folders were given and exist.
    bool isValid() const { return m_valid; }
    const QDir& guiFolder() const { return m_gui; }
    const QDir& coreFolder() const { return m_core; }

    QSettingsFileList localList() const;
    QString filePath(bool core, const QString& fileId) const;
    // Whether the core folder holds a file of that file name.
    bool coreHolds(const QString& fileName) const;

    // Replaces the file atomically with `contents` and gives it the
    // modification time `date` (milliseconds since the epoch, UTC), so that
    // an unchanged file compares equal with the server's entry next time.
    // False when it cannot be written; the old file then stays.
    bool write(bool core, const QString& fileId, const QByteArray& contents, qint64 date) const;
    // The same for a compressed block from the server, unpacked straight
    // into the new file (see QSettingsFileBlock::unpackTo): Whole when the
    // file was replaced, BadBlock for a block that does not unpack, and
    // WriteFailed when the file cannot be written. Only a whole block
    // replaces the old file.
    QSettingsFileBlock::Unpacked writeBlock(bool core, const QString& fileId, const QByteArray& block,
                                            qint64 date) const;
    // The whole file and its modification time, for an upload. False for a
    // file that is missing, not a regular file, unreadable, or larger than
    // the largest file that travels.
    bool read(bool core, const QString& fileId, QByteArray* contents, qint64* date) const;

private:
    QDir m_gui;
    QDir m_core;
    bool m_valid = false;
};
