#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ovrasim {

struct OvraSimLogEntry;

// A PTZ record (24) as the client sends it on link 1: u16 camera, u16
// command and six f64 parameters at 4, 12, .., 44.
struct OvraSimPtzRecord
{
    static constexpr size_t kSize = 52;

    int camera = 0;
    int command = 0;
    double params[6] = {};

    // Nothing when the payload is shorter than the record.
    static std::optional<OvraSimPtzRecord> decode(const std::vector<uint8_t>& payload);
    // Nothing when the entry is no record 24 or too short.
    static std::optional<OvraSimPtzRecord> fromEntry(const OvraSimLogEntry& entry);

    // "camera 1 command 11 (3, 0, 0, 0, 0, 0)"
    std::string describe() const;
};

} // namespace ovrasim
