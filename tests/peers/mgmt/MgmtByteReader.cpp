/*
 * Each read checks the bytes left, then assembles its value byte by byte, lowest byte first. The
 * length-prefixed reads rewind to their start when the body is short.
 */
#include "MgmtByteReader.h"

namespace mgmtsim {

bool MgmtByteReader::u32(uint32_t* value)
{
    if (remaining() < 4)
        return false;
    // Bytes 01 02 00 00 give 0x00000201, that is 513.
    const uint8_t* p = m_data + m_pos;
    *value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    m_pos += 4;
    return true;
}

bool MgmtByteReader::i32(int32_t* value)
{
    uint32_t bits = 0;
    if (!u32(&bits))
        return false;
    *value = static_cast<int32_t>(bits);
    return true;
}

bool MgmtByteReader::i64(int64_t* value)
{
    // Checking all 8 bytes first keeps a short input from consuming the low half alone, so the two
    // u32 calls below cannot fail.
    if (remaining() < 8)
        return false;
    uint32_t low = 0;
    uint32_t high = 0;
    u32(&low);
    u32(&high);
    *value = static_cast<int64_t>(uint64_t(high) << 32 | low);
    return true;
}

bool MgmtByteReader::boolean(bool* value)
{
    if (remaining() < 1)
        return false;
    *value = m_data[m_pos++] != 0;
    return true;
}

bool MgmtByteReader::bytes(size_t length, std::vector<uint8_t>* out)
{
    if (remaining() < length)
        return false;
    out->assign(m_data + m_pos, m_data + m_pos + length);
    m_pos += length;
    return true;
}

bool MgmtByteReader::skip(size_t length)
{
    if (remaining() < length)
        return false;
    m_pos += length;
    return true;
}

bool MgmtByteReader::string16(std::u16string* text)
{
    const size_t start = m_pos;
    uint32_t count = 0;
    if (!u32(&count))
        return false;
    // Comparing against remaining()/2 rather than doubling count cannot overflow, and it runs
    // before resize allocates. With 5 bytes left a count of 3 fails, since 5/2 is 2, and the count
    // itself is left unread.
    if (count > remaining() / 2) {
        m_pos = start;
        return false;
    }
    text->resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = m_data + m_pos + 2 * size_t(i);
        (*text)[i] = static_cast<char16_t>(p[0] | p[1] << 8);
    }
    m_pos += 2 * size_t(count);
    return true;
}

bool MgmtByteReader::byteArray(std::vector<uint8_t>* out)
{
    const size_t start = m_pos;
    uint32_t length = 0;
    if (!u32(&length))
        return false;
    // Rewinds past the length prefix so the failing field starts over.
    if (!bytes(length, out)) {
        m_pos = start;
        return false;
    }
    return true;
}

} // namespace mgmtsim
