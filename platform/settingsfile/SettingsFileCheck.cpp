#include "SettingsFileCheck.h"

#include "IniValueScan.h"
#include "KeptFileCopy.h"
#include "WholeFileWrite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <sys/stat.h>

#include <memory>

namespace {

// How long a check waits for a writer of the file to finish.
constexpr int SettingsFileCheckLockWaitMs = 5000;
// Lines kept for a log that is not there yet.
constexpr int SettingsFileCheckHeldLines = 100;

// What tells one state of a file from another. The change time cannot be
// set back by anyone, so a file rewritten with its old size and
// modification time still differs.
struct SettingsFileCheckStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const SettingsFileCheckStamp& other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size
               && modifiedNs == other.modifiedNs && changedNs == other.changedNs;
    }
    bool operator!=(const SettingsFileCheckStamp& other) const { return !(*this == other); }
};

SettingsFileCheckStamp settingsFileCheckStamp(const QString& path)
{
    struct stat info;
    SettingsFileCheckStamp stamp;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

struct SettingsFileCheckMended
{
    SettingsFileCheckStamp source;
    QString copy;
};

struct SettingsFileCheckState
{
    QMutex mutex;
    // Files found sound, as they were then.
    QHash<QString, SettingsFileCheckStamp> sound;
    // Files that could not be mended in place, and the copies Qt reads.
    QHash<QString, SettingsFileCheckMended> mended;
    SettingsFileCheck::Log log;
    QStringList held;
};

// Never destroyed: a settings object kept in a static goes after every
// static of this file would have gone, and checks its file as it goes.
SettingsFileCheckState& settingsFileCheckState()
{
    static auto* const state = new SettingsFileCheckState;
    return *state;
}

// The folder of this process's mended copies, removed at its exit; null
// once it went, and when it cannot be made.
QTemporaryDir* settingsFileCheckPrivateFolder()
{
    static bool gone = false;
    struct Holder
    {
        std::unique_ptr<QTemporaryDir> folder;
        ~Holder() { gone = true; }
    };
    static Holder holder;
    if (gone)
        return nullptr;
    if (!holder.folder)
        holder.folder = std::make_unique<QTemporaryDir>();
    return holder.folder->isValid() ? holder.folder.get() : nullptr;
}

// A mended copy in this process's own folder, for a file that cannot be
// changed. Empty when it cannot be written.
QString settingsFileCheckPrivateCopy(const QString& path, const QByteArray& text)
{
    QTemporaryDir* folder = settingsFileCheckPrivateFolder();
    if (!folder)
        return QString();
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    const QString copy =
        folder->filePath(QStringLiteral("%1-%2").arg(QString::fromLatin1(digest), QFileInfo(path).fileName()));
    QString failure;
    return WholeFileWrite::write(copy, text, QFileDevice::ReadOwner | QFileDevice::WriteOwner, &failure) ? copy
                                                                                                         : QString();
}

// The file's text as it is now, read between two equal stamps when it can
// be (a writer that does not take the lock may be at work); after three
// tries the last reading is taken.
bool settingsFileCheckRead(const QString& path, QByteArray* text, SettingsFileCheckStamp* stamp)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const SettingsFileCheckStamp before = settingsFileCheckStamp(path);
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        *text = in.readAll();
        *stamp = settingsFileCheckStamp(path);
        if (*stamp == before)
            return true;
    }
    return true;
}

QString settingsFileCheckLine(const QString& path, const IniValueScan::Refusal& refusal)
{
    return QStringLiteral("Settings file %1: the value of [%2] %3 is refused (%4)")
        .arg(QDir::toNativeSeparators(path), refusal.section, refusal.key, refusal.reason);
}

// Checks the file and mends it when it must; the lines for the log go to
// `lines`. Called under the state's lock.
QString settingsFileCheckAdmit(SettingsFileCheckState& state, const QString& path, QStringList* lines)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    const SettingsFileCheckStamp now = settingsFileCheckStamp(file);
    // Nothing there for Qt to read.
    if (!now.exists)
        return path;
    const auto sound = state.sound.constFind(file);
    if (sound != state.sound.constEnd() && *sound == now)
        return path;
    const auto mended = state.mended.constFind(file);
    if (mended != state.mended.constEnd() && mended->source == now && QFileInfo::exists(mended->copy))
        return mended->copy;

    // QSettings takes this lock before it reads a file to write it back: a
    // mend never overwrites what another writer just wrote.
    QLockFile lock(file + QStringLiteral(".lock"));
    const bool locked = lock.tryLock(SettingsFileCheckLockWaitMs);
    QByteArray text;
    SettingsFileCheckStamp read;
    // What cannot be read here cannot be read by Qt either.
    if (!settingsFileCheckRead(file, &text, &read))
        return path;
    const QVector<IniValueScan::Refusal> refusals = IniValueScan::refusals(text, file);
    if (refusals.isEmpty()) {
        state.sound.insert(file, read);
        return path;
    }

    const QByteArray mendedText = IniValueScan::without(text, refusals);
    QString failure;
    if (!locked)
        failure = lock.error() == QLockFile::LockFailedError ? QStringLiteral("another writer holds its lock")
                                                             : QStringLiteral("its folder cannot be written");
    const QString kept = locked ? KeptFileCopy::keep(file, text, QStringLiteral("refused"), &failure) : QString();
    const QFileDevice::Permissions permissions = QFileInfo(file).permissions();
    if (!kept.isEmpty() && WholeFileWrite::write(file, mendedText, permissions, &failure)) {
        for (const IniValueScan::Refusal& refusal : refusals)
            lines->append(settingsFileCheckLine(file, refusal)
                          + QStringLiteral(" and taken out of the file; the file as it was is kept in %1.")
                                .arg(QDir::toNativeSeparators(kept)));
        state.sound.insert(file, settingsFileCheckStamp(file));
        return path;
    }

    for (const IniValueScan::Refusal& refusal : refusals)
        lines->append(settingsFileCheckLine(file, refusal)
                      + QStringLiteral("; the file cannot be mended (%1), so it is read without the value and what "
                                       "changes in it is not kept.")
                            .arg(failure));
    const QString copy = settingsFileCheckPrivateCopy(file, mendedText);
    if (copy.isEmpty()) {
        // Not even a copy can be made: Qt is given a file that holds nothing.
        return QStringLiteral("/dev/null");
    }
    state.mended.insert(file, {read, copy});
    return copy;
}

void settingsFileCheckWriteLine(const QString& line, const SettingsFileCheck::Log& log)
{
    if (log) {
        log(line);
        return;
    }
    SettingsFileCheckState& state = settingsFileCheckState();
    SettingsFileCheck::Log sink;
    {
        const QMutexLocker locker(&state.mutex);
        sink = state.log;
        if (!sink) {
            state.held.append(line);
            while (state.held.size() > SettingsFileCheckHeldLines)
                state.held.removeFirst();
        }
    }
    if (sink)
        sink(line);
    else
        qWarning("%s", qPrintable(line));
}

} // namespace

QString SettingsFileCheck::admit(const QString& path, const Log& log)
{
    if (path.isEmpty())
        return path;
    SettingsFileCheckState& state = settingsFileCheckState();
    QStringList lines;
    QString admitted;
    {
        const QMutexLocker locker(&state.mutex);
        admitted = settingsFileCheckAdmit(state, path, &lines);
    }
    for (const QString& line : qAsConst(lines))
        settingsFileCheckWriteLine(line, log);
    return admitted;
}

void SettingsFileCheck::setLog(Log log)
{
    SettingsFileCheckState& state = settingsFileCheckState();
    QStringList held;
    {
        const QMutexLocker locker(&state.mutex);
        state.log = log;
        if (log)
            held.swap(state.held);
    }
    for (const QString& line : qAsConst(held))
        log(line);
}
