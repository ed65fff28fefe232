#include "SettingsFolderLock.h"

#include "SettingsFileCheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

namespace {

// As long as a check waits for Qt's own lock of a file.
constexpr int SettingsFolderLockWaitMs = 5000;

using SettingsFolderLockFolder = QPair<quint64, quint64>;

// The process whose lock of a folder was waited for in vain, by folder
// (device and inode). Never destroyed: a settings object kept in a static
// may go after every static of this file would have gone.
struct SettingsFolderLockGivenUp
{
    QMutex mutex;
    QHash<SettingsFolderLockFolder, qint64> holders;
};

SettingsFolderLockGivenUp& settingsFolderLockGivenUp()
{
    static auto* const givenUp = new SettingsFolderLockGivenUp;
    return *givenUp;
}

// The process that holds the flock of the folder, from the kernel's list of
// locks; 0 when it cannot be told (no such list, a holder out of sight).
qint64 settingsFolderLockHolder(const struct stat& folder)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return 0;
    // "1: FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode> 0 EOF"; a
    // waiter's line has "->" after the number.
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.at(1) != "FLOCK")
            continue;
        const QList<QByteArray> place = fields.at(5).split(':');
        bool majorOk = false;
        bool minorOk = false;
        bool inodeOk = false;
        bool pidOk = false;
        if (place.size() == 3 && place.at(0).toULongLong(&majorOk, 16) == major(folder.st_dev) && majorOk
            && place.at(1).toULongLong(&minorOk, 16) == minor(folder.st_dev) && minorOk
            && place.at(2).toULongLong(&inodeOk) == quint64(folder.st_ino) && inodeOk) {
            const qint64 pid = fields.at(4).toLongLong(&pidOk);
            return pidOk && pid > 0 ? pid : 0;
        }
    }
    return 0;
}

QString settingsFolderLockWho(qint64 holder)
{
    if (holder == ::getpid())
        return QStringLiteral("a thread of this process");
    if (holder > 0)
        return QStringLiteral("process %1").arg(holder);
    return QStringLiteral("a process that cannot be told");
}

enum class SettingsFolderLockTry
{
    Had,
    Busy,
    // The file system has no such locks, or the folder is gone.
    Failed,
};

SettingsFolderLockTry settingsFolderLockTry(int handle)
{
    if (::flock(handle, LOCK_EX | LOCK_NB) == 0)
        return SettingsFolderLockTry::Had;
    return errno == EWOULDBLOCK || errno == EINTR ? SettingsFolderLockTry::Busy : SettingsFolderLockTry::Failed;
}

// Takes the lock of the folder open as `handle`, waiting for a holder it
// did not wait for in vain before.
bool settingsFolderLockTake(int handle, const QString& path)
{
    struct stat folder;
    if (::fstat(handle, &folder) != 0)
        return settingsFolderLockTry(handle) == SettingsFolderLockTry::Had;
    const SettingsFolderLockFolder key(quint64(folder.st_dev), quint64(folder.st_ino));
    SettingsFolderLockGivenUp& givenUp = settingsFolderLockGivenUp();
    SettingsFolderLockTry taken = settingsFolderLockTry(handle);
    if (taken == SettingsFolderLockTry::Busy) {
        const qint64 holder = settingsFolderLockHolder(folder);
        bool waitedInVain = false;
        {
            const QMutexLocker locker(&givenUp.mutex);
            const auto known = givenUp.holders.constFind(key);
            waitedInVain = known != givenUp.holders.constEnd() && *known == holder && holder != ::getpid();
        }
        if (waitedInVain) {
            // Not waited for again; it may have let go just now.
            taken = settingsFolderLockTry(handle);
            if (taken != SettingsFolderLockTry::Had)
                return false;
        }
        QElapsedTimer waited;
        waited.start();
        unsigned long pauseMs = 1;
        while (taken == SettingsFolderLockTry::Busy && waited.elapsed() < SettingsFolderLockWaitMs) {
            QThread::msleep(pauseMs);
            pauseMs = qMin<unsigned long>(pauseMs * 2, 50);
            taken = settingsFolderLockTry(handle);
        }
    }
    if (taken == SettingsFolderLockTry::Had) {
        const QMutexLocker locker(&givenUp.mutex);
        givenUp.holders.remove(key);
        return true;
    }
    if (taken == SettingsFolderLockTry::Failed)
        return false;

    const qint64 keeper = settingsFolderLockHolder(folder);
    const bool another = keeper != ::getpid();
    if (another) {
        const QMutexLocker locker(&givenUp.mutex);
        givenUp.holders.insert(key, keeper);
    }
    SettingsFileCheck::report(
        QStringLiteral("Settings folder %1: %2 has held its lock for more than %3 s; its settings files are read and "
                       "written without it%4.")
            .arg(QDir::toNativeSeparators(path), settingsFolderLockWho(keeper))
            .arg(SettingsFolderLockWaitMs / 1000)
            .arg(another ? QStringLiteral(", and the lock is not waited for again while that process keeps it")
                         : QString()));
    return false;
}

} // namespace

SettingsFolderLock::SettingsFolderLock(const QString& file)
{
    const QString path = QFileInfo(file).absolutePath();
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return;
    if (settingsFolderLockTake(handle, path))
        m_handle = handle;
    else
        ::close(handle);
}

SettingsFolderLock::~SettingsFolderLock()
{
    if (m_handle >= 0)
        ::close(m_handle);
}
