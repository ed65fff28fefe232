/*
 * Counts how often a file of the given name appears in its folder, by creation or by a move into
 * it, through an inotify watch on the folder. Each count() drains the waiting reports from the
 * non-blocking queue into a running total, so it can be called again between writes. Once the
 * queue has overflowed, every later count fails the test and returns INT_MAX.
 */
#include "FileWriteCounter.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <cstring>

FileWriteCounter::FileWriteCounter(const QString& filePath)
    : m_name(QFileInfo(filePath).fileName())
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    const QByteArray folder = QFileInfo(filePath).absolutePath().toLocal8Bit();
    // Removals are watched for the same reason as moves away: a file made
    // again after it was removed is not merged with its first making.
    m_watch = inotify_add_watch(m_fd, folder.constData(), IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE);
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
        // Each report is a fixed header followed by len bytes of null-padded name, so the next one
        // starts header plus len bytes further on.
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof(event));
            const char* name = buffer + at + sizeof(inotify_event);
            if (event.mask & IN_Q_OVERFLOW)
                m_overflowed = true;
            const bool written = (event.mask & (IN_CREATE | IN_MOVED_TO)) != 0;
            if (written && event.len > 0 && m_name == QString::fromLocal8Bit(name, int(strnlen(name, event.len))))
                ++m_count;
            at += ssize_t(sizeof(inotify_event)) + ssize_t(event.len);
        }
    }
    if (m_overflowed) {
        ADD_FAILURE() << "The kernel's queue of file reports overflowed: writes of " << m_name.toStdString()
                      << " went uncounted";
        // INT_MAX rather than the partial count, so a comparison with any expected number of
        // writes fails.
        return INT_MAX;
    }
    return m_count;
}
