/*
 * Filters the simulated server's log for output-switch records newer than a sequence number and
 * returns their first two bytes.
 */
#include "SimOutputSwitches.h"

#include "OvraSimLogEntry.h"
#include "OvraSimRecords.h"
#include "OvraSimServer.h"

std::vector<std::pair<int, int>> simOutputSwitches(ovrasim::OvraSimServer& sim, uint64_t afterSeq)
{
    std::vector<std::pair<int, int>> result;
    for (const ovrasim::OvraSimLogEntry& entry : sim.log().records(1, ovrasim::RecordSetOutput))
        if (entry.seq > afterSeq)
            result.emplace_back(entry.u8(0), entry.u8(1));
    return result;
}
