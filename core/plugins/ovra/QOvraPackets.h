#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

class IfApp;
class IfFrame;
class IfFrameAllocator;

// The media layouts of the Ovra recording server and the functions that turn
// them into frames. Everything here is outside input: every length is checked
// against the bytes actually received before anything is read or allocated.
namespace QOvraPackets {

// The video frame header: time (u64, file time), 6 unread bytes, channel
// (u8), flags (u16), payload length (i32); little-endian, no alignment.
constexpr int kVideoHeaderSize = 21;
constexpr int kVideoChannelOffset = 14;
constexpr int kVideoFlagsOffset = 15;
constexpr int kVideoLengthOffset = 17;

// Flags of the video header.
constexpr quint16 kFlagFrameType0 = 0x0001;
constexpr quint16 kFlagFrameType1 = 0x0002;
constexpr quint16 kFlagText = 0x0004;
constexpr quint16 kFlagFrame = 0x0040;

// A video payload: codec word, 4 unread bytes, then the bitstream.
constexpr int kVideoBitstreamOffset = 8;
// Behind the bitstream a coded frame holds 8 spare bytes and three guard
// runs of 100 bytes (0x00, 0x01, 0xFF) that stop a decoder that reads on.
constexpr int kVideoGuardBytes = 300;
// A text payload: 4 unread bytes, then at most 99 characters, zero-ended.
constexpr int kTextOffset = 4;
constexpr int kTextMaxChars = 99;

// The audio block packet: size A (u32), 8 unread bytes, the block table,
// then the blocks one after the other, each as long as the table says.
constexpr int kAudioTableOffset = 12;
constexpr int kAudioDataOffset = 284;
constexpr int kAudioMaxBlocks = 32;

// The largest video payload taken, in bytes. No coded picture comes near
// it; a larger one would be copied into a frame that its decoder then holds
// for as long as the decoder lives.
constexpr qint32 kMaxVideoPayload = 16 * 1024 * 1024;

// The payload length that a video header announces.
qint32 videoPayloadLength(const uchar* header);
// True, with one log line (`id`, `address`), when the header announces a
// payload above kMaxVideoPayload; the caller then drops the record before
// anything is allocated for it.
bool refuseOversizedVideo(const uchar* header, IfApp* app, const QString& id, const QString& address);

// Builds one frame of the header (kVideoHeaderSize bytes) and the payload
// that follows it, of which `payloadAvailable` bytes were received. True when
// *out holds a coded video frame (format = codec, size = payload length +
// 300, the bitstream from the first byte) or a text frame, with channel, time
// and flag set. The caller releases *out whenever it is set, also after false.
// Dropped (false): a payload length that is negative or beyond the bytes
// received or above kMaxVideoPayload, JPEG payloads, and for video a length
// of 8 or less, a bad codec word or a failed allocation.
bool parseVideoPacket(const uchar* header, const uchar* payload, int payloadAvailable, IfFrameAllocator* allocator,
                      IfFrame** out);

// The JPEG signature (start of image, JFIF application segment) at offset 0
// of `length` bytes, with more than 10 bytes present.
bool isJfif(const uchar* bytes, int length);
// The JPEG signature behind a bit-count prefix of 16 or, failing that, of
// 32 bits.
bool isPrefixedJfif(const uchar* bytes, int length);

// Validates the codec word of a video payload and, when it is valid and a
// frame is given, sets the frame's format, width and height.
bool checkCodecWord(quint32 word, IfFrame* frame);

// Sets frames[i] to the frame of block i of an audio block packet of
// `length` bytes when the block is accepted, every other entry to null. The
// caller releases every frame that is set.
void parseAudioBlocks(const uchar* packet, int length, IfFrameAllocator* allocator, IfFrame* frames[kAudioMaxBlocks]);

// Appends the expansion of a run-length list of integers to `out`, at most
// `limit` values. False when a run reaches beyond the input or the
// expansion would pass the limit; what was appended until then stays.
bool expandRunLengths(const QVector<qint32>& in, QVector<qint32>& out, int limit);

// An 8-bit text of the server, at most `size` bytes and ended by a zero byte
// within them, decoded with the "Windows-1250" code page when the platform
// has it, else as Latin-1.
QString decodeServerText(const char* text, int size);

} // namespace QOvraPackets
