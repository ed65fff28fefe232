/*
 * Builds the byte images of the records the simulated server sends and reads little-endian fields
 * out of received ones. Each builder starts from a zero-filled vector of the record's fixed length
 * and writes fields at fixed offsets through the put helpers, so any byte it skips goes out as
 * zero. The readers give 0 or an empty string rather than read past the end, and everything goes
 * through readLe and writeLe.
 */
#include "OvraSimRecords.h"

#include <algorithm>
#include <cstring>

namespace ovrasim {

namespace {

// Offset is tested before the subtraction, so offset + width cannot wrap. A field that does not
// fit whole gives 0 rather than its readable part: a u32 at offset 6 of 8 bytes reads 0.
uint64_t readLe(const OvraSimRecords::Bytes& b, size_t offset, size_t width)
{
    if (offset > b.size() || b.size() - offset < width)
        return 0;
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i)
        v |= uint64_t(b[offset + i]) << (8 * i);
    return v;
}

// Grows the vector with zero bytes when the field reaches past its end, so a put never fails but
// may lengthen a record.
void writeLe(OvraSimRecords::Bytes& b, size_t offset, size_t width, uint64_t v)
{
    if (b.size() < offset + width)
        b.resize(offset + width, 0);
    for (size_t i = 0; i < width; ++i)
        b[offset + i] = uint8_t(v >> (8 * i));
}

} // namespace

OvraSimRecords::Bytes OvraSimRecords::loginReply(const OvraSimLoginReply& reply)
{
    // Offsets 0 to 7, 24 to 27 and the last two bytes are never written and stay zero; the name
    // fills 36 to 65.
    Bytes b(kLoginReplySize, 0);
    putU32(b, 8, reply.liveMask);
    putU32(b, 12, reply.archiveMask);
    putU32(b, 16, reply.inputMask);
    putU32(b, 20, reply.outputMask);
    putU32(b, 28, uint32_t(reply.result));
    putU32(b, 32, reply.audioMask);
    putText(b, 36, 30, reply.serverName);
    return b;
}

OvraSimRecords::Bytes OvraSimRecords::cameraName(int index, uint8_t flags, const std::string& name)
{
    Bytes b(35, 0);
    putU8(b, 0, uint8_t(index));
    putU8(b, 1, flags);
    putText(b, 5, 30, name);
    return b;
}

OvraSimRecords::Bytes OvraSimRecords::states(uint32_t inputs, uint32_t outputs)
{
    Bytes b(8, 0);
    putU32(b, 0, inputs);
    putU32(b, 4, outputs);
    return b;
}

OvraSimRecords::Bytes OvraSimRecords::channelName(int index, const std::string& name)
{
    Bytes b(31, 0);
    putU8(b, 0, uint8_t(index));
    putText(b, 1, 30, name);
    return b;
}

OvraSimRecords::Bytes OvraSimRecords::audioName(int index, const std::string& name)
{
    Bytes b(36, 0);
    putU32(b, 0, uint32_t(index));
    putText(b, 4, 32, name);
    return b;
}

OvraSimRecords::Bytes OvraSimRecords::event(int32_t event, int32_t index)
{
    Bytes b(12, 0);
    putU32(b, 0, uint32_t(event));
    putU32(b, 4, uint32_t(index));
    return b;
}

OvraSimRecords::Bytes OvraSimRecords::cameraStates(uint32_t motion, uint32_t signal)
{
    Bytes b(12, 0);
    putU32(b, 0, motion);
    putU32(b, 8, signal);
    return b;
}

uint32_t OvraSimRecords::codecWord(int codec, int width, int height)
{
    // Example: codec 3 at 640 x 480 divides by 16 into 40 and 30, giving bytes 73, 3, 30, 40. 1080
    // is not a multiple of 16, so 1920 x 1080 uses units of 8 with bit 7 set, giving 240 and 135.
    // The check byte keeps only the low 8 bits of the sum.
    const bool unit16 = width % 16 == 0 && height % 16 == 0 && width / 16 <= 255 && height / 16 <= 255;
    const int unit = unit16 ? 16 : 8;
    const uint8_t b1 = uint8_t((codec & 0x7f) | (unit16 ? 0 : 0x80));
    const uint8_t b2 = uint8_t(height / unit);
    const uint8_t b3 = uint8_t(width / unit);
    const uint8_t b0 = uint8_t(b1 + b2 + b3);
    return uint32_t(b0) | uint32_t(b1) << 8 | uint32_t(b2) << 16 | uint32_t(b3) << 24;
}

OvraSimRecords::Bytes OvraSimRecords::videoFrame(int64_t wireTime, int channel, bool key, int codec,
                                                 int width, int height, const Bytes& bitstream)
{
    // The payload length counts the codec word and the four zero bytes after it: a 100-byte
    // bitstream gives 108, in a 129-byte record.
    const size_t payload = 8 + bitstream.size();
    Bytes b;
    b.reserve(kFrameHeaderSize + payload);
    b.resize(kFrameHeaderSize + 8, 0);
    putU64(b, 0, uint64_t(wireTime));
    putU8(b, 14, uint8_t(channel));
    // Frame type 0 for key frames, 1 for the others.
    putU16(b, 15, key ? 0x0001 : 0x0002);
    putU32(b, 17, uint32_t(payload));
    putU32(b, kFrameHeaderSize, codecWord(codec, width, height));
    b.insert(b.end(), bitstream.begin(), bitstream.end());
    return b;
}

void OvraSimRecords::putU8(Bytes& b, size_t offset, uint8_t v)
{
    writeLe(b, offset, 1, v);
}

void OvraSimRecords::putU16(Bytes& b, size_t offset, uint16_t v)
{
    writeLe(b, offset, 2, v);
}

void OvraSimRecords::putU32(Bytes& b, size_t offset, uint32_t v)
{
    writeLe(b, offset, 4, v);
}

void OvraSimRecords::putU64(Bytes& b, size_t offset, uint64_t v)
{
    writeLe(b, offset, 8, v);
}

void OvraSimRecords::putText(Bytes& b, size_t offset, size_t width, const std::string& text)
{
    if (b.size() < offset + width)
        b.resize(offset + width, 0);
    // A text of width bytes or more fills the field with no zero byte; text() then reads it up to
    // the field's end.
    std::memcpy(b.data() + offset, text.data(), std::min(width, text.size()));
}

uint8_t OvraSimRecords::u8(const Bytes& b, size_t offset)
{
    return uint8_t(readLe(b, offset, 1));
}

uint16_t OvraSimRecords::u16(const Bytes& b, size_t offset)
{
    return uint16_t(readLe(b, offset, 2));
}

uint32_t OvraSimRecords::u32(const Bytes& b, size_t offset)
{
    return uint32_t(readLe(b, offset, 4));
}

int32_t OvraSimRecords::i32(const Bytes& b, size_t offset)
{
    return int32_t(uint32_t(readLe(b, offset, 4)));
}

uint64_t OvraSimRecords::u64(const Bytes& b, size_t offset)
{
    return readLe(b, offset, 8);
}

double OvraSimRecords::f64(const Bytes& b, size_t offset)
{
    // The eight bytes are taken as the bit pattern of a double and copied in unchanged, not
    // converted from an integer.
    const uint64_t bits = readLe(b, offset, 8);
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::string OvraSimRecords::text(const Bytes& b, size_t offset, size_t width)
{
    if (offset >= b.size())
        return {};
    // The field is also cut at the buffer's end, so a short record yields the part present rather
    // than nothing.
    const size_t end = std::min(b.size(), offset + width);
    const auto first = b.begin() + std::ptrdiff_t(offset);
    const auto last = std::find(first, b.begin() + std::ptrdiff_t(end), uint8_t(0));
    return std::string(first, last);
}

} // namespace ovrasim
