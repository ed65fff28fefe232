#include "SettingsFileCheck.h"

#include "IniValueScan.h"
#include "KeptFileCopy.h"
#include "SettingsFolderLock.h"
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
#include <unistd.h>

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
    bool regular = false;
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
    stamp.regular = S_ISREG(info.st_mode);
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
    // Files Qt reads from a copy, and the copies: those that could not be
    // mended in place, and those their mode keeps as they are.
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

// The file that a path leads to through every symbolic link on the way, as
// Qt's writer follows them: a mend replaces that file and leaves the links.
QString settingsFileCheckTarget(const QString& file)
{
    QFileInfo info(file);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

// True when the file's mode lets this process change it. Root passes every
// check of the mode, access() too, but a file whose mode lets no one write
// it is meant to stay as it is.
bool settingsFileCheckMayWrite(const QString& file)
{
    const QByteArray name = QFile::encodeName(file);
    struct stat info;
    return ::stat(name.constData(), &info) == 0 && ::access(name.constData(), W_OK) == 0
           && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// True when the file's mode lets no one write it, yet this process could
// (root): Qt's own writer, which asks only whether the file opens for
// writing, would write it.
bool settingsFileCheckOnlyTheModeForbids(const QString& file)
{
    const QByteArray name = QFile::encodeName(file);
    struct stat info;
    return ::stat(name.constData(), &info) == 0 && ::access(name.constData(), W_OK) == 0
           && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// The file written over where it stands: for a file whose folder takes no
// new one, or when there is no room for a second copy of it.
bool settingsFileCheckRewrite(const QString& file, const QByteArray& text, QString* failure)
{
    QFile out(file);
    if (!out.open(QIODevice::ReadWrite) || out.write(text) != text.size() || !out.resize(text.size())
        || !out.flush() || ::fsync(out.handle()) != 0) {
        *failure = out.errorString();
        return false;
    }
    return true;
}

QString settingsFileCheckLine(const QString& path, const IniValueScan::Refusal& refusal)
{
    return QStringLiteral("Settings file %1: the value of [%2] %3 is refused (%4)")
        .arg(QDir::toNativeSeparators(path), refusal.section, refusal.key, refusal.reason);
}

void settingsFileCheckRecordSound(SettingsFileCheckState& state, const QString& file,
                                  const SettingsFileCheckStamp& stamp)
{
    const QMutexLocker locker(&state.mutex);
    state.sound.insert(file, stamp);
    state.mended.remove(file);
}

// The copy of `text`, the file's as read, that Qt is given in its place;
// empty when it cannot be written.
QString settingsFileCheckGiveCopy(SettingsFileCheckState& state, const QString& file,
                                  const SettingsFileCheckStamp& read, const QByteArray& text)
{
    const QMutexLocker locker(&state.mutex);
    const QString copy = settingsFileCheckPrivateCopy(file, text);
    if (!copy.isEmpty())
        state.mended.insert(file, {read, copy});
    return copy;
}

// Checks the file and mends it when it must; the lines for the log go to
// `lines`. The caller holds the lock of the file's folder when it can be
// had; the state's mutex guards only its records, so that a long scan holds
// up no check of another folder. `going`: see SettingsFileCheck::Writing.
QString settingsFileCheckAdmit(SettingsFileCheckState& state, const QString& path, bool going, QStringList* lines)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    const SettingsFileCheckStamp now = settingsFileCheckStamp(file);
    // Nothing there for Qt to read, or nothing that reads as a file.
    if (!now.exists || !now.regular)
        return path;
    // A file its mode keeps as it is, which Qt would write all the same: Qt
    // reads a copy, sound or mended. As the object goes Qt holds the file
    // it was given and writes it whatever happens.
    const bool keptAsItIs = !going && settingsFileCheckOnlyTheModeForbids(file);
    {
        const QMutexLocker locker(&state.mutex);
        const auto sound = state.sound.constFind(file);
        if (!keptAsItIs && sound != state.sound.constEnd() && *sound == now)
            return path;
        const auto mended = state.mended.constFind(file);
        if (!going && mended != state.mended.constEnd() && mended->source == now && QFileInfo::exists(mended->copy))
            return mended->copy;
    }

    // QSettings takes this lock before it reads a file to write it back: a
    // mend never overwrites what another writer just wrote. As the object
    // goes, Qt itself would wait for it as long as it takes.
    QLockFile lock(file + QStringLiteral(".lock"));
    const bool locked = going ? lock.lock() : lock.tryLock(SettingsFileCheckLockWaitMs);
    QByteArray text;
    SettingsFileCheckStamp read;
    // What cannot be read here cannot be read by Qt either.
    if (!settingsFileCheckRead(file, &text, &read))
        return path;
    const QVector<IniValueScan::Refusal> refusals = IniValueScan::refusals(text, file);
    if (refusals.isEmpty()) {
        if (keptAsItIs) {
            const QString copy = settingsFileCheckGiveCopy(state, file, read, text);
            return copy.isEmpty() ? path : copy;
        }
        settingsFileCheckRecordSound(state, file, read);
        return path;
    }

    const QByteArray mendedText = IniValueScan::without(text, refusals);
    const QString target = settingsFileCheckTarget(file);
    QString failure;
    if (!locked) {
        failure = lock.error() == QLockFile::LockFailedError ? QStringLiteral("another writer holds its lock")
                                                             : QStringLiteral("its folder cannot be written");
    } else if (!settingsFileCheckMayWrite(target)) {
        failure = QStringLiteral("it may not be written");
    }
    QString kept;
    QString keptFailure;
    bool mended = false;
    if (failure.isEmpty()) {
        kept = KeptFileCopy::keep(target, text, QStringLiteral("refused"), &keptFailure);
        failure = keptFailure;
        // As the object goes Qt writes the file in any case: better without
        // the copy than read as it is.
        if (!kept.isEmpty() || going)
            mended = WholeFileWrite::write(target, mendedText, QFileInfo(target).permissions(), &failure);
        if (!mended && going)
            mended = settingsFileCheckRewrite(target, mendedText, &failure);
    }

    if (mended) {
        const QString how =
            kept.isEmpty() ? QStringLiteral(" and taken out of the file as a settings object on it went; the file as "
                                            "it was could not be kept (%1).")
                                 .arg(keptFailure)
                           : QStringLiteral(" and taken out of the file; the file as it was is kept in %1.")
                                 .arg(QDir::toNativeSeparators(kept));
        for (const IniValueScan::Refusal& refusal : refusals)
            lines->append(settingsFileCheckLine(file, refusal) + how);
        settingsFileCheckRecordSound(state, file, settingsFileCheckStamp(file));
        return path;
    }

    if (going) {
        // As the object goes Qt reads the file only to write it back, where
        // it may write it and take its lock: mostly what failed here (a
        // file or folder it may not write, a lock it cannot take) stops it
        // before it reads. Not for root on a file whose mode came to let no
        // one write it while Qt held it: Qt is given no such file, but the
        // mode may change after.
        for (const IniValueScan::Refusal& refusal : refusals)
            lines->append(settingsFileCheckLine(file, refusal)
                          + QStringLiteral("; the file cannot be mended (%1), so what a settings object on it "
                                           "changed is not written.")
                                .arg(failure));
        return QString();
    }
    for (const IniValueScan::Refusal& refusal : refusals)
        lines->append(settingsFileCheckLine(file, refusal)
                      + QStringLiteral("; the file cannot be mended (%1), so it is read without the value and what "
                                       "changes in it is not kept.")
                            .arg(failure));
    const QString copy = settingsFileCheckGiveCopy(state, file, read, mendedText);
    // Not even a copy can be made: Qt is given a file that holds nothing.
    return copy.isEmpty() ? QStringLiteral("/dev/null") : copy;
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
    const SettingsFolderLock folder(path);
    return admit(path, log, folder);
}

QString SettingsFileCheck::admit(const QString& path, const Log& log, const SettingsFolderLock&)
{
    if (path.isEmpty())
        return path;
    QStringList lines;
    const QString admitted = settingsFileCheckAdmit(settingsFileCheckState(), path, false, &lines);
    for (const QString& line : qAsConst(lines))
        settingsFileCheckWriteLine(line, log);
    return admitted;
}

bool SettingsFileCheck::write(const QString& path, const Log& log, const std::function<void()>& write, Writing when)
{
    SettingsFileCheckState& state = settingsFileCheckState();
    const QString file = QFileInfo(path).absoluteFilePath();
    QStringList lines;
    bool admitted = false;
    {
        const SettingsFolderLock folder(file);
        admitted = settingsFileCheckAdmit(state, path, when == Writing::AsItGoes, &lines) == path;
        if (admitted) {
            write();
            // Without the folder's lock another writer of the program may
            // have come in between.
            const SettingsFileCheckStamp after = settingsFileCheckStamp(file);
            if (folder.held() && after.exists && after.regular)
                settingsFileCheckRecordSound(state, file, after);
        }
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

void SettingsFileCheck::report(const QString& line)
{
    settingsFileCheckWriteLine(line, Log());
}
