/*
 * A block is the uncompressed length as 4 big-endian bytes followed by zlib data. Empty input is
 * exactly four zero bytes with nothing after, and uncompress accepts that form only as an empty
 * result.
 */
#include "MgmtCompression.h"

#include <zlib.h>

namespace mgmtsim {

std::vector<uint8_t> MgmtCompression::compress(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> block(4, 0);
    if (data.empty())
        return block;
    const auto length = static_cast<uint32_t>(data.size());
    // Big-endian, unlike the little-endian fields elsewhere: 300 bytes give 00 00 01 2C.
    block[0] = uint8_t(length >> 24);
    block[1] = uint8_t(length >> 16);
    block[2] = uint8_t(length >> 8);
    block[3] = uint8_t(length);
    // compressBound sizes the buffer for the worst case; compress2 then writes the real size back
    // into bound, which trims the block.
    uLongf bound = compressBound(static_cast<uLong>(data.size()));
    block.resize(4 + bound);
    if (compress2(block.data() + 4, &bound, data.data(), static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    block.resize(4 + bound);
    return block;
}

bool MgmtCompression::uncompress(const std::vector<uint8_t>& block, size_t maxLength, std::vector<uint8_t>* out)
{
    if (block.size() < 4)
        return false;
    const uint32_t length = uint32_t(block[0]) << 24 | uint32_t(block[1]) << 16 | uint32_t(block[2]) << 8 | block[3];
    if (block.size() == 4) {
        if (length != 0)
            return false;
        out->clear();
        return true;
    }
    // A zero length followed by data is rejected, and a length above maxLength is refused before
    // anything is allocated.
    if (length == 0 || length > maxLength)
        return false;
    std::vector<uint8_t> data(length);
    uLongf produced = length;
    uLong consumed = static_cast<uLong>(block.size() - 4);
    // Succeeds only if zlib reports Z_OK, produces exactly the stated length and consumes every
    // byte after the header, so trailing bytes or a wrong length fail. out is written only on
    // success.
    if (::uncompress2(data.data(), &produced, block.data() + 4, &consumed) != Z_OK || produced != length
        || consumed != block.size() - 4)
        return false;
    *out = std::move(data);
    return true;
}

} // namespace mgmtsim
