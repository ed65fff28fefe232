/*
 * Tracks the positions in the send block. makeRoom chooses where the next frame goes, append
 * copies it there, and consume advances past the bytes sent. m_readable counts only the first
 * region, so one write can always send readable() bytes from readData().
 */
#include "QMsgSendBuffer.h"

#include <cstring>

QMsgSendBuffer::QMsgSendBuffer(size_t capacity)
    : m_capacity(capacity)
{
}

bool QMsgSendBuffer::makeRoom(size_t n)
{
    // A frame larger than the total free space is refused before any other check.
    if (n > m_capacity - m_used)
        return false;
    if (!m_block) {
        m_block.reset(new char[m_capacity]);
        m_begin = m_block.get();
        m_end = m_begin + m_capacity;
        m_read = m_begin;
        m_write = m_begin;
    }
    if (hasSecondRegion())
        return size_t(m_read - m_write) >= n;
    if (size_t(m_end - m_write) >= n)
        return true;
    if (size_t(m_read - m_begin) < n)
        return false;
    // The frame fits only before the read position: wrap.
    if (m_used > 0) {
        m_write = m_begin;
    } else {
        m_read = m_begin;
        m_write = m_begin;
    }
    return true;
}

void QMsgSendBuffer::append(const void* data, size_t n)
{
    if (n == 0)
        return;
    const bool second = hasSecondRegion();
    std::memcpy(m_write, data, n);
    m_write += n;
    m_used += n;
    // Bytes appended after a wrap belong to the second region and do not become readable until the
    // first region drains.
    if (!second)
        m_readable += n;
}

void QMsgSendBuffer::consume(size_t n)
{
    m_readable -= n;
    m_used -= n;
    m_read += n;
    // Once the first region is drained, the second becomes the first: read moves to the block
    // start and covers everything up to write.
    if (m_readable == 0 && hasSecondRegion()) {
        m_read = m_begin;
        m_readable = size_t(m_write - m_begin);
    }
}

void QMsgSendBuffer::clear()
{
    m_read = m_begin;
    m_write = m_begin;
    m_used = 0;
    m_readable = 0;
}
