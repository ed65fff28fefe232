/*
 * Each integer goes out least significant byte first. The 64-bit, string and byte-array forms are
 * built on u32 and bytes.
 */
#include "MgmtByteWriter.h"

namespace mgmtsim {

void MgmtByteWriter::u32(uint32_t value)
{
    // 0x01020304 goes out as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        m_out->push_back(static_cast<uint8_t>(value >> shift));
}

void MgmtByteWriter::i64(int64_t value)
{
    const auto bits = static_cast<uint64_t>(value);
    // Low 32 bits first, the order MgmtByteReader::i64 expects.
    u32(static_cast<uint32_t>(bits));
    u32(static_cast<uint32_t>(bits >> 32));
}

void MgmtByteWriter::bytes(const void* data, size_t length)
{
    const auto* p = static_cast<const uint8_t*>(data);
    m_out->insert(m_out->end(), p, p + length);
}

// The count is in units, not bytes, so "ab" takes 4 + 4 = 8 bytes.
void MgmtByteWriter::string16(const std::u16string& text)
{
    u32(static_cast<uint32_t>(text.size()));
    for (char16_t unit : text) {
        m_out->push_back(static_cast<uint8_t>(unit));
        m_out->push_back(static_cast<uint8_t>(unit >> 8));
    }
}

void MgmtByteWriter::byteArray(const std::vector<uint8_t>& data)
{
    u32(static_cast<uint32_t>(data.size()));
    bytes(data);
}

} // namespace mgmtsim
