#pragma once

#include "OvraSimRole.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace ovrasim {

// One line of the record log: a connection opened, a record received on it,
// or the connection closed (by either side).
struct OvraSimLogEntry
{
    enum Kind
    {
        Opened,
        Record,
        Closed,
    };

    uint64_t seq = 0;       // 1, 2, ... in order of arrival over the server's life
    int connection = 0;     // 1, 2, ... per accepted connection over the server's life
    int link = 0;           // 0: accepted on the port, 1: on port + 1
    OvraSimRole role = OvraSimRole::Unknown; // the connection's role after the entry
    Kind kind = Record;
    uint32_t type = 0;      // the record number (Record only)
    std::vector<uint8_t> payload; // the record's payload as received (Record only)
    std::chrono::steady_clock::time_point time;

    bool isRecord(int onLink, uint32_t recordType) const
    {
        return kind == Record && (onLink < 0 || link == onLink) && type == recordType;
    }
    // Little-endian fields of the payload; 0 beyond its end.
    uint8_t u8(size_t offset) const;
    uint16_t u16(size_t offset) const;
    uint32_t u32(size_t offset) const;
    int32_t i32(size_t offset) const;
    double f64(size_t offset) const;
    std::string text(size_t offset, size_t width) const;

    // One line, e.g. "#12 conn 3 link 0 main record 13 [4] 01 00 00 00".
    std::string describe() const;
};

} // namespace ovrasim
