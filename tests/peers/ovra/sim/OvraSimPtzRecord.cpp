/*
 * Decodes the 52-byte PTZ record from a raw payload or from a log entry, and formats it as one
 * line for the record log.
 */
#include "OvraSimPtzRecord.h"

#include "OvraSimLogEntry.h"
#include "OvraSimRecords.h"

#include <sstream>

namespace ovrasim {

std::optional<OvraSimPtzRecord> OvraSimPtzRecord::decode(const std::vector<uint8_t>& payload)
{
    if (payload.size() < kSize)
        return std::nullopt;
    OvraSimPtzRecord record;
    record.camera = OvraSimRecords::u16(payload, 0);
    record.command = OvraSimRecords::u16(payload, 2);
    // Parameter i sits at byte 4 + 8i, so the last one ends exactly at kSize.
    for (size_t i = 0; i < 6; ++i)
        record.params[i] = OvraSimRecords::f64(payload, 4 + 8 * i);
    return record;
}

std::optional<OvraSimPtzRecord> OvraSimPtzRecord::fromEntry(const OvraSimLogEntry& entry)
{
    if (entry.kind != OvraSimLogEntry::Record || entry.type != RecordPtz)
        return std::nullopt;
    return decode(entry.payload);
}

std::string OvraSimPtzRecord::describe() const
{
    std::ostringstream out;
    out << "camera " << camera << " command " << command << " (";
    // Parameters print with the stream's default number formatting, separated by commas.
    for (size_t i = 0; i < 6; ++i)
        out << (i ? ", " : "") << params[i];
    out << ")";
    return out.str();
}

} // namespace ovrasim
