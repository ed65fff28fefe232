#include "KeptFileCopy.h"

#include "WholeFileWrite.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace {

// The hexadecimal digits of the contents' SHA-1 that name a copy.
constexpr int KeptFileCopyDigestDigits = 16;

// True for the name of a copy: the prefix, then the digits.
bool keptFileCopyIsCopy(const QString& name, const QString& prefix)
{
    if (name.size() != prefix.size() + KeptFileCopyDigestDigits || !name.startsWith(prefix))
        return false;
    for (int i = prefix.size(); i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

} // namespace

QString KeptFileCopy::keep(const QString& path, const QByteArray& bytes, const QString& kind, QString* failure)
{
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QString prefix = QStringLiteral(".%1.%2-").arg(info.fileName(), kind);
    const QByteArray digest =
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(KeptFileCopyDigestDigits);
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
    // The names are compared as they are: a file's name may hold "[", "?"
    // or "*", which a wildcard pattern would take for a pattern of its own.
    const QFileInfoList kept = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Time);
    const QString made = QFileInfo(copy).absoluteFilePath();
    int left = Kept;
    for (const QFileInfo& one : kept) {
        if (!keptFileCopyIsCopy(one.fileName(), prefix) || one.absoluteFilePath() == made)
            continue;
        if (--left > 0)
            continue;
        QFile::remove(one.absoluteFilePath());
    }
    return copy;
}
