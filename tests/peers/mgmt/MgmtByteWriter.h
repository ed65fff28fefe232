#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mgmtsim {

// Appends little-endian fields to a byte vector in the management protocol's
// binary forms: 32- and 64-bit integers, single bytes, raw bytes, and strings
// as a 32-bit count of UTF-16 units followed by the units.
class MgmtByteWriter
{
public:
    explicit MgmtByteWriter(std::vector<uint8_t>* out) : m_out(out) {}

    void u8(uint8_t value) { m_out->push_back(value); }
    void u32(uint32_t value);
    void i32(int32_t value) { u32(static_cast<uint32_t>(value)); }
    void i64(int64_t value);
    void bytes(const void* data, size_t length);
    void bytes(const std::vector<uint8_t>& data) { bytes(data.data(), data.size()); }
    // A string: its count of UTF-16 units, then the units.
    void string16(const std::u16string& text);
    // A byte array: its 32-bit length, then the bytes.
    void byteArray(const std::vector<uint8_t>& data);

    // Bytes a string16 of this text takes.
    static size_t string16Size(const std::u16string& text) { return 4 + 2 * text.size(); }

private:
    std::vector<uint8_t>* m_out;
};

} // namespace mgmtsim
