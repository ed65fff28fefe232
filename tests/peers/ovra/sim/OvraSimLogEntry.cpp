/*
 * Reads fields out of a logged record's payload by handing each offset to the shared
 * OvraSimRecords readers, and turns an entry into one line for test output. describe builds that
 * line from the entry's numbers and role. It then adds either the open or close event, or the
 * record's type, size and leading bytes in hex. When the payload decodes as a PTZ record, that
 * record is appended too.
 */
#include "OvraSimLogEntry.h"

#include "OvraSimPtzRecord.h"
#include "OvraSimRecords.h"

#include <cstdio>

namespace ovrasim {

uint8_t OvraSimLogEntry::u8(size_t offset) const
{
    return OvraSimRecords::u8(payload, offset);
}

uint16_t OvraSimLogEntry::u16(size_t offset) const
{
    return OvraSimRecords::u16(payload, offset);
}

uint32_t OvraSimLogEntry::u32(size_t offset) const
{
    return OvraSimRecords::u32(payload, offset);
}

int32_t OvraSimLogEntry::i32(size_t offset) const
{
    return OvraSimRecords::i32(payload, offset);
}

double OvraSimLogEntry::f64(size_t offset) const
{
    return OvraSimRecords::f64(payload, offset);
}

std::string OvraSimLogEntry::text(size_t offset, size_t width) const
{
    return OvraSimRecords::text(payload, offset, width);
}

std::string OvraSimLogEntry::describe() const
{
    std::string line = "#" + std::to_string(seq) + " conn " + std::to_string(connection) + " link "
                       + std::to_string(link) + " " + roleName(role);
    if (kind == Opened)
        return line + " opened";
    if (kind == Closed)
        return line + " closed";
    line += " record " + std::to_string(type) + " [" + std::to_string(payload.size()) + "]";
    // The first bytes are enough to read the small control records.
    const size_t shown = payload.size() < 64 ? payload.size() : 64;
    for (size_t i = 0; i < shown; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", payload[i]);
        line += hex;
    }
    // A 100-byte payload thus prints its first 64 bytes in hex and then the ellipsis; a 4-byte
    // payload prints all four.
    if (shown < payload.size())
        line += " ...";
    // Only a record 24 of at least 52 bytes decodes, so any other entry keeps the plain hex line.
    if (const auto ptz = OvraSimPtzRecord::fromEntry(*this))
        line += " = ptz " + ptz->describe();
    return line;
}

} // namespace ovrasim
