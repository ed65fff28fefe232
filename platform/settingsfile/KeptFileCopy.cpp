#include "KeptFileCopy.h"

#include "WholeFileWrite.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

QString KeptFileCopy::keep(const QString& path, const QByteArray& bytes, const QString& kind, QString* failure)
{
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QString prefix = QStringLiteral(".%1.%2-").arg(info.fileName(), kind);
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16);
    const QString copy = folder.filePath(prefix + QString::fromLatin1(digest));

    const QFileInfo existing(copy);
    if (existing.isFile() && !existing.isSymLink() && existing.size() == bytes.size()) {
        // Kept again: it counts as the newest.
        QFile touched(copy);
        if (touched.open(QIODevice::ReadWrite))
            touched.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
        return copy;
    }
    if (!WholeFileWrite::write(copy, bytes, info.permissions(), failure))
        return QString();

    // Oldest first out; only names of this form, the copy just made stays.
    QFileInfoList kept = folder.entryInfoList({prefix + QStringLiteral("????????????????")},
                                              QDir::Files | QDir::Hidden | QDir::System, QDir::Time);
    int left = Kept;
    for (const QFileInfo& one : qAsConst(kept)) {
        if (one.absoluteFilePath() == QFileInfo(copy).absoluteFilePath())
            continue;
        if (--left > 0)
            continue;
        QFile::remove(one.absoluteFilePath());
    }
    return copy;
}
