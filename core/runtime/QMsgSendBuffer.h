#pragma once

#include <QtGlobal>

#include <cstddef>
#include <memory>

// The send buffer of a message socket: one block allocated once, whose
// pending bytes form one or two contiguous regions. Every frame is stored
// whole, so the first region can always be written with one operation. When
// the block has wrapped, the second region runs from the block start to the
// write position, and the bytes between the end of the first region and the
// block end stay unused until the first region is drained.
// The block is allocated by the first makeRoom: a socket that never sends
// (a server that refuses the connection, tried again every few seconds)
// costs no block.
class QMsgSendBuffer
{
    Q_DISABLE_COPY(QMsgSendBuffer)

public:
    static constexpr size_t kCapacity = 4194304;

    explicit QMsgSendBuffer(size_t capacity = kCapacity);

    // Makes room for `n` contiguous bytes at the write position, wrapping to
    // the block start when they fit only there. False when they fit nowhere.
    bool makeRoom(size_t n);
    // Copies `n` bytes to the write position; room was made before.
    void append(const void* data, size_t n);
    // `n` bytes of the first region were sent.
    void consume(size_t n);
    // Drops every pending byte; both positions return to the block start.
    void clear();

    // The first region: pending bytes from the read position.
    const char* readData() const { return m_read; }
    size_t readable() const { return m_readable; }
    size_t used() const { return m_used; }
    size_t capacity() const { return m_capacity; }
    // Bytes of the block held so far: 0 until the first makeRoom.
    size_t allocated() const { return m_block ? m_capacity : 0; }
    // Offsets into the block, for checks.
    size_t readOffset() const { return size_t(m_read - m_begin); }
    size_t writeOffset() const { return size_t(m_write - m_begin); }
    bool hasSecondRegion() const { return m_write < m_read || (m_write == m_read && m_used > 0); }

private:
    size_t m_capacity;
    std::unique_ptr<char[]> m_block;
    char* m_begin = nullptr;
    char* m_end = nullptr;
    char* m_read = nullptr;
    char* m_write = nullptr;
    size_t m_used = 0;
    size_t m_readable = 0;
};
