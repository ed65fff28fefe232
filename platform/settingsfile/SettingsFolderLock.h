#pragma once

#include <QString>

// Keeps the program's writers of the settings files in one folder apart,
// across its threads and its processes: the check with Qt's read or write
// that follows it and the record of what Qt wrote, mends, and downloads of
// the files. Qt's own lock file beside a file is taken only inside Qt's
// write and cannot be held around it. An exclusive lock (flock) on the
// folder, waited for up to a few seconds; without it (a folder that cannot
// be opened, a file system that has no such locks, a holder that does not
// let go) the holder goes on unguarded and nothing may be taken on trust.
// Another process that keeps the lock past the wait is waited for once: the
// log says so in one line, and while that same process keeps it, the
// folder's next locks in this process are tried without a wait (held()
// false at once), so each settings access is not held up again. Once the
// lock is had, or another process holds it, it is waited for again.
// A thread must not take the lock of a folder it holds already.
class SettingsFolderLock
{
public:
    explicit SettingsFolderLock(const QString& file);
    ~SettingsFolderLock();
    SettingsFolderLock(const SettingsFolderLock&) = delete;
    SettingsFolderLock& operator=(const SettingsFolderLock&) = delete;

    bool held() const { return m_handle >= 0; }

private:
    int m_handle = -1;
};
