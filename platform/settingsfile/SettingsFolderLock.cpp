#include "SettingsFolderLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace {

// As long as a check waits for Qt's own lock of a file.
constexpr int SettingsFolderLockWaitMs = 5000;

} // namespace

SettingsFolderLock::SettingsFolderLock(const QString& file)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    const int handle = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return;
    QElapsedTimer waited;
    waited.start();
    unsigned long pauseMs = 1;
    for (;;) {
        if (::flock(handle, LOCK_EX | LOCK_NB) == 0) {
            m_handle = handle;
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited.elapsed() >= SettingsFolderLockWaitMs)
            break;
        QThread::msleep(pauseMs);
        pauseMs = qMin<unsigned long>(pauseMs * 2, 50);
    }
    ::close(handle);
}

SettingsFolderLock::~SettingsFolderLock()
{
    if (m_handle >= 0)
        ::close(m_handle);
}
