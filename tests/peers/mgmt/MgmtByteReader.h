#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mgmtsim {

// Reads little-endian fields from bytes a client sent. Every read checks the
// bytes left before it touches or allocates anything and returns false when
// they do not suffice; the position then stays where the failing field began.
class MgmtByteReader
{
public:
    MgmtByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    size_t position() const { return m_pos; }
    size_t remaining() const { return m_size - m_pos; }
    bool atEnd() const { return m_pos == m_size; }

    bool u32(uint32_t* value);
    bool i32(int32_t* value);
    bool i64(int64_t* value);
    // One byte; any value other than 0 is true.
    bool boolean(bool* value);
    bool bytes(size_t length, std::vector<uint8_t>* out);
    bool skip(size_t length);
    // A 32-bit count of UTF-16 units, then the units.
    bool string16(std::u16string* text);
    // A 32-bit length, then that many bytes.
    bool byteArray(std::vector<uint8_t>* out);

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace mgmtsim
