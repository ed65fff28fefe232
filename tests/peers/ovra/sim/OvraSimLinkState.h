#pragma once

#include "OvraSimRole.h"

#include <array>
#include <chrono>
#include <cstdint>

namespace ovrasim {

// What the protocol knows of one connection; kept on the server's thread.
struct OvraSimLinkState
{
    OvraSimRole role = OvraSimRole::Unknown;
    bool loggedIn = false;
    // Main link: the cameras of the client's last record 13, and where in
    // each camera's clip the next frame comes from.
    uint32_t cameraMask = 0;
    std::array<int, 32> clipPosition{};
    // Stream connection: video switched on (record 11), the frames per
    // second of its last record 45 (-1 before any: the server's rate), and
    // when its next frame is due.
    bool videoOn = false;
    int streamRate = -1;
    std::chrono::steady_clock::time_point nextStreamFrame{};
    // Event link: the audio channels the client asked for (record 39).
    uint32_t audioMask = 0;
};

} // namespace ovrasim
