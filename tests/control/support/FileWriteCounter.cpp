#include "FileWriteCounter.h"

#include <QFileInfo>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

FileWriteCounter::FileWriteCounter(const QString& filePath)
    : m_name(QFileInfo(filePath).fileName())
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    const QByteArray folder = QFileInfo(filePath).absolutePath().toLocal8Bit();
    m_watch = inotify_add_watch(m_fd, folder.constData(), IN_MOVED_TO);
}

FileWriteCounter::~FileWriteCounter()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int FileWriteCounter::count()
{
    if (m_fd < 0)
        return m_count;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof(buffer));
        if (got <= 0)
            break;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof(event));
            const char* name = buffer + at + sizeof(inotify_event);
            if (event.len > 0 && m_name == QString::fromLocal8Bit(name, int(strnlen(name, event.len))))
                ++m_count;
            at += ssize_t(sizeof(inotify_event)) + ssize_t(event.len);
        }
    }
    return m_count;
}
