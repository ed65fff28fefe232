#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace ovrasim {
class OvraSimServer;
}

// The output switches (records 22) the simulated server got after
// `afterSeq`, in order, as (output, on).
std::vector<std::pair<int, int>> simOutputSwitches(ovrasim::OvraSimServer& sim, uint64_t afterSeq);
