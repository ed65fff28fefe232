#pragma once

#include <cstdint>
#include <vector>

namespace ovrasim {

// One coded picture of a clip: the bitstream as the encoder wrote it (with the
// stream headers repeated in every key frame) and whether it is a key frame.
struct OvraSimPacket
{
    std::vector<uint8_t> data;
    bool key = false;
};

// A camera's looped live clip: packet i is frame i, packet 0 is a key frame,
// and no frame refers to one after it, so the loop decodes seamlessly.
struct OvraSimClip
{
    int camera = 0;
    int codec = 0;
    int width = 0;
    int height = 0;
    std::vector<OvraSimPacket> packets;
};

} // namespace ovrasim
