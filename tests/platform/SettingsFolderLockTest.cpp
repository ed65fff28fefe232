// A settings folder whose lock another process keeps: waited for once, with
// one log line naming the process, then tried without a wait while that
// process keeps it; had again once it lets go, and another holder is waited
// for again.
#include "QCheckedSettings.h"
#include "SettingsFileCheck.h"
#include "SettingsFolderLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

namespace {

// A child process that holds the lock of a folder until it is told to let
// go, or for `holdMs` when that is given.
class FolderHolder
{
public:
    explicit FolderHolder(const QString& folder, int holdMs = -1)
    {
        int ready[2];
        int release[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        if (::pipe2(release, O_CLOEXEC) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        const QByteArray path = QFile::encodeName(folder);
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only calls that are safe in the child of a process with threads.
            ::close(release[1]);
            const int handle = ::open(path.constData(), O_RDONLY | O_DIRECTORY);
            if (handle < 0 || ::flock(handle, LOCK_EX) != 0)
                ::_exit(1);
            char byte = 1;
            if (::write(ready[1], &byte, 1) != 1)
                ::_exit(1);
            if (holdMs >= 0) {
                const struct timespec hold = {holdMs / 1000, (holdMs % 1000) * 1000000L};
                ::nanosleep(&hold, nullptr);
            } else {
                // Returns when the parent closes its end.
                (void)!::read(release[0], &byte, 1);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char byte = 0;
        m_holding = m_pid > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~FolderHolder() { letGo(); }
    FolderHolder(const FolderHolder&) = delete;
    FolderHolder& operator=(const FolderHolder&) = delete;

    bool holding() const { return m_holding; }
    pid_t pid() const { return m_pid; }

    // Returns once the child is gone, and the lock with it.
    void letGo()
    {
        if (m_release >= 0)
            ::close(m_release);
        m_release = -1;
        if (m_pid > 0) {
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
        m_holding = false;
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_holding = false;
};

class SettingsFolderLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SettingsFileCheck::setLog([this](const QString& line) { m_lines << line; });
        // Lines held from before the log was set are not this test's.
        m_lines.clear();
    }
    void TearDown() override { SettingsFileCheck::setLog(SettingsFileCheck::Log()); }

    QTemporaryDir m_dir;
    QStringList m_lines;
};

} // namespace

TEST_F(SettingsFolderLockTest, AnotherProcessKeepingTheLockIsWaitedForOnceWithOneLogLine)
{
    const QString file = m_dir.filePath("kov.ini");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("[s]\nk=1\n");
    }
    FolderHolder holder(m_dir.path());
    ASSERT_TRUE(holder.holding());

    {
        const SettingsFolderLock lock(file);
        EXPECT_FALSE(lock.held());
    }
    ASSERT_EQ(1, m_lines.size());
    EXPECT_TRUE(m_lines.first().contains(m_dir.path())) << qPrintable(m_lines.first());
    EXPECT_TRUE(m_lines.first().contains(QString("process %1 ").arg(holder.pid()))) << qPrintable(m_lines.first());

    // While the same process keeps it, nothing waits for it again: the
    // locks themselves, and a settings object opened, changed and gone.
    QElapsedTimer rest;
    rest.start();
    for (int again = 0; again < 3; ++again) {
        const SettingsFolderLock lock(file);
        EXPECT_FALSE(lock.held());
    }
    {
        QCheckedSettings settings(file);
        settings.setValue("s/k", 2);
        settings.sync();
    }
    EXPECT_LT(rest.elapsed(), 5000) << "a lock was waited for again";
    EXPECT_EQ(1, m_lines.size()) << qPrintable(m_lines.join('\n'));
    EXPECT_EQ(QVariant("2"), QSettings(file, QSettings::IniFormat).value("s/k"));

    // Another process that takes it as the first lets go is waited for: it
    // lets go within the wait, and the lock is had.
    holder.letGo();
    FolderHolder brief(m_dir.path(), 300);
    ASSERT_TRUE(brief.holding());
    {
        const SettingsFolderLock lock(file);
        EXPECT_TRUE(lock.held());
    }
    EXPECT_EQ(1, m_lines.size()) << qPrintable(m_lines.join('\n'));
}
