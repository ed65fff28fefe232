#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace mgmtsim {

// The 16 bytes that name a message or command type on the wire: a GUID in its
// in-memory layout, the 32-bit and the two 16-bit fields little-endian, then
// the last 8 bytes as written. Kept as bytes so that nothing here depends on
// how the client lays out its own identifier type.
struct MgmtClassId
{
    std::array<uint8_t, 16> bytes{};

    static constexpr MgmtClassId make(uint32_t d1, uint16_t d2, uint16_t d3, std::array<uint8_t, 8> d4)
    {
        MgmtClassId id;
        id.bytes = {uint8_t(d1), uint8_t(d1 >> 8), uint8_t(d1 >> 16), uint8_t(d1 >> 24),
                    uint8_t(d2), uint8_t(d2 >> 8), uint8_t(d3), uint8_t(d3 >> 8),
                    d4[0], d4[1], d4[2], d4[3], d4[4], d4[5], d4[6], d4[7]};
        return id;
    }

    bool operator==(const MgmtClassId& other) const { return bytes == other.bytes; }
    bool operator!=(const MgmtClassId& other) const { return bytes != other.bytes; }

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case.
    std::string text() const;
    // The registration name of one of the five connection-manager types, or
    // an empty string.
    std::string typeName() const;
};

inline constexpr MgmtClassId kCloseConnectionMsg =
    MgmtClassId::make(0x412A8E8E, 0x31E1, 0x4253, {0x88, 0x46, 0x98, 0x0B, 0x84, 0x0A, 0x40, 0xBD});
inline constexpr MgmtClassId kLoginCmd =
    MgmtClassId::make(0xBA640D3C, 0x0313, 0x4933, {0xB2, 0x89, 0x5B, 0x6B, 0x64, 0xE2, 0x91, 0x5F});
inline constexpr MgmtClassId kGetFileList =
    MgmtClassId::make(0xCF3BA45B, 0xBCCF, 0x4125, {0xB0, 0xAE, 0x7E, 0x35, 0x08, 0x93, 0x9C, 0xCD});
inline constexpr MgmtClassId kGetFile =
    MgmtClassId::make(0xDA0ED5F5, 0x51B9, 0x4380, {0x80, 0x9B, 0x41, 0xBC, 0x67, 0x4C, 0x54, 0xE1});
inline constexpr MgmtClassId kSaveFile =
    MgmtClassId::make(0xF10F54A1, 0x1661, 0x4BFC, {0x8B, 0xFC, 0x8C, 0x9B, 0x81, 0xDD, 0xFD, 0xD6});

} // namespace mgmtsim
