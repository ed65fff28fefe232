#include "QSettingsFileFolders.h"

#include "QSettingsFileBlock.h"
#include "QSettingsFileList.h"
#include "SettingsFolderLock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QSettingsFileFolders::QSettingsFileFolders(const QString& guiFolder, const QString& coreFolder)
    : m_gui(guiFolder), m_core(coreFolder)
{
    m_valid = !guiFolder.isEmpty() && !coreFolder.isEmpty() && QDir().mkpath(guiFolder)
              && QDir().mkpath(coreFolder);
}

QSettingsFileList QSettingsFileFolders::localList() const
{
    if (!m_valid)
        return QSettingsFileList();
    return QSettingsFileList(m_gui, m_core);
}

QString QSettingsFileFolders::filePath(bool core, const QString& fileId) const
{
    return (core ? m_core : m_gui).path() + QLatin1Char('/') + fileId + QStringLiteral(".ini");
}

bool QSettingsFileFolders::coreHolds(const QString& fileName) const
{
    return m_valid && QFileInfo(m_core, fileName).isFile();
}

bool QSettingsFileFolders::write(bool core, const QString& fileId, const QByteArray& contents, qint64 date) const
{
    if (!m_valid)
        return false;
    // No settings object of the program checks the file, or takes what Qt
    // wrote into it for sound, while it is replaced.
    const SettingsFolderLock folder(filePath(core, fileId));
    QSaveFile file(filePath(core, fileId));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // An uncommitted file is dropped with the object; the old one stays.
    if (file.write(contents) != contents.size() || !file.flush())
        return false;
    // A date the file system cannot take only costs a second download later.
    file.setFileTime(QDateTime::fromMSecsSinceEpoch(date, Qt::UTC), QFileDevice::FileModificationTime);
    return file.commit();
}

QSettingsFileBlock::Unpacked QSettingsFileFolders::writeBlock(bool core, const QString& fileId, const QByteArray& block,
                                                              qint64 date) const
{
    if (!m_valid)
        return QSettingsFileBlock::Unpacked::WriteFailed;
    const SettingsFolderLock folder(filePath(core, fileId));
    QSaveFile file(filePath(core, fileId));
    if (!file.open(QIODevice::WriteOnly))
        return QSettingsFileBlock::Unpacked::WriteFailed;
    // An uncommitted file is dropped with the object; the old one stays.
    const QSettingsFileBlock::Unpacked unpacked = QSettingsFileBlock::unpackTo(block, &file);
    if (unpacked != QSettingsFileBlock::Unpacked::Whole)
        return unpacked;
    if (!file.flush())
        return QSettingsFileBlock::Unpacked::WriteFailed;
    file.setFileTime(QDateTime::fromMSecsSinceEpoch(date, Qt::UTC), QFileDevice::FileModificationTime);
    return file.commit() ? QSettingsFileBlock::Unpacked::Whole : QSettingsFileBlock::Unpacked::WriteFailed;
}

bool QSettingsFileFolders::read(bool core, const QString& fileId, QByteArray* contents, qint64* date) const
{
    contents->clear();
    if (!m_valid)
        return false;
    const QString path = filePath(core, fileId);
    const QFileInfo info(path);
    // A link or a special file (a FIFO would block the GUI) is never opened.
    if (info.isSymLink() || !info.isFile() || info.size() > qint64(QSettingsFileBlock::kMaxPlainSize))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(qint64(QSettingsFileBlock::kMaxPlainSize) + 1);
    if (bytes.size() > int(QSettingsFileBlock::kMaxPlainSize) || file.error() != QFileDevice::NoError)
        return false;
    *date = file.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
    *contents = bytes;
    return true;
}
