#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mgmtsim {

// File contents travel compressed in the block format of Qt's qCompress: the
// uncompressed length as 4 bytes big-endian, then a zlib stream; empty data
// is the 4 bytes 00 00 00 00 alone. Done here on zlib directly, so that the
// peer does not share the client's library for it.
class MgmtCompression
{
public:
    static std::vector<uint8_t> compress(const std::vector<uint8_t>& data);
    // False for anything that is not exactly one such block: a length that
    // differs from what the stream holds or exceeds maxLength, a broken
    // stream, bytes after its end.
    static bool uncompress(const std::vector<uint8_t>& block, size_t maxLength, std::vector<uint8_t>* out);
};

} // namespace mgmtsim
