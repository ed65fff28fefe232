/*
 * Decodes the recording server's little-endian video, text and audio records into frames taken
 * from a frame allocator. It also expands run-length lists and decodes server text. Each read is
 * bounded by the received length before anything is read or allocated. parseVideoPacket drops JPEG
 * payloads, then builds either a text frame or a coded frame whose codec word gives format and
 * size, and fills channel, time and flag from the header. parseAudioBlocks walks the block table
 * and gives one frame per accepted block; the caller releases every frame handed out.
 */
#include "QOvraPackets.h"

#include "IfApp.h"
#include "IfAppLog.h"
#include "IfFrame.h"
#include "IfFrameAllocator.h"
#include "IfFrameMeta.h"
#include "QCoreTime.h"
#include "QFrameUtils.h"

#include <QTextCodec>

#include <cstring>
#include <limits>

namespace QOvraPackets {

namespace {

constexpr uchar kJfifSignature[10] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46};

quint16 u16At(const uchar* p)
{
    return quint16(p[0] | (p[1] << 8));
}

quint32 u32At(const uchar* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

qint64 fileTimeAt(const uchar* p)
{
    return qint64(quint64(u32At(p)) | (quint64(u32At(p + 4)) << 32));
}

// The signature at offset k of n bytes, when all ten bytes and one more lie
// within them.
bool signatureAt(const uchar* bytes, qint64 n, qint64 k)
{
    // n > k + 10 requires the ten signature bytes plus at least one more, and memcmp runs only
    // once that bound holds.
    return k >= 0 && n > k + 10 && std::memcmp(bytes + k, kJfifSignature, sizeof kJfifSignature) == 0;
}

bool codecWordValid(quint32 word, int* codec, int* width, int* height)
{
    const uint b0 = word & 0xff;
    const uint b1 = (word >> 8) & 0xff;
    const uint b2 = (word >> 16) & 0xff;
    const uint b3 = (word >> 24) & 0xff;
    // The low byte is a checksum of the other three. The low 7 bits of byte 1 pick the format and
    // its top bit the unit. For 0x2D240152: 0x01 + 0x24 + 0x2D = 0x52, format 1, unit 16, width 45
    // * 16 = 720, height 36 * 16 = 576.
    if (b0 != ((b1 + b2 + b3) & 0xff))
        return false;
    const int format = int(b1 & 0x7f);
    if (format != 1 && format != 2 && format != 5)
        return false;
    const int unit = (b1 & 0x80) ? 8 : 16;
    *codec = format;
    *width = int(b3) * unit;
    *height = int(b2) * unit;
    return true;
}

// The text of a text payload of `length` bytes: from offset 4 up to the
// first zero byte, at most 99 characters and never past the payload's end.
QString textOfPayload(const uchar* payload, int length)
{
    if (length <= kTextOffset)
        return QString();
    const char* text = reinterpret_cast<const char*>(payload + kTextOffset);
    // For a 50-byte payload room is 46, so a text without a zero byte stops at 46 characters.
    const int room = qMin(length - kTextOffset, kTextMaxChars);
    const void* zero = std::memchr(text, 0, size_t(room));
    const int count = zero ? int(static_cast<const char*>(zero) - text) : room;
    return QString::fromLatin1(text, count);
}

} // namespace

qint32 videoPayloadLength(const uchar* header)
{
    // The u32 is taken as signed, so lengths of 2^31 and above turn negative; refuseOversizedVideo
    // lets those pass, and parseVideoPacket drops them.
    return header ? qint32(u32At(header + kVideoLengthOffset)) : 0;
}

bool refuseOversizedVideo(const uchar* header, IfApp* app, const QString& id, const QString& address)
{
    const qint32 length = videoPayloadLength(header);
    if (length <= kMaxVideoPayload)
        return false;
    if (IfAppLog* log = app ? app->log() : nullptr)
        log->add(QStringLiteral("Video frame of %1 bytes refused: more than %2 bytes")
                     .arg(length)
                     .arg(kMaxVideoPayload),
                 id, address);
    return true;
}

bool parseVideoPacket(const uchar* header, const uchar* payload, int payloadAvailable, IfFrameAllocator* allocator,
                      IfFrame** out)
{
    if (!header || !allocator || !out)
        return false;
    const qint32 length = videoPayloadLength(header);
    // Nothing is read or allocated for a length that the bytes received do
    // not back, nor for one no picture needs.
    if (length < 0 || length > payloadAvailable || length > kMaxVideoPayload || (length > 0 && !payload))
        return false;
    if (isPrefixedJfif(payload, length) || isJfif(payload, length))
        return false;

    const quint16 flags = u16At(header + kVideoFlagsOffset);
    IfFrame* frame = nullptr;
    if (flags & kFlagText) {
        if (!allocator->allocText(&frame, textOfPayload(payload, length)))
            return false;
        *out = frame;
    } else {
        // A payload of 8 bytes or less has no bitstream after the codec word and the unread bytes.
        if (length <= kVideoBitstreamOffset)
            return false;
        int codec = 0;
        int width = 0;
        int height = 0;
        if (!codecWordValid(u32At(payload), &codec, &width, &height))
            return false;
        // The length is below 2^31 and the allocator refuses sizes above its
        // largest class, so the sum cannot wrap to a usable size.
        const qint64 size = qint64(length) + kVideoGuardBytes;
        if (size > std::numeric_limits<int>::max() || !allocator->alloc(int(size), &frame))
            return false;
        *out = frame;
        // For a 1000-byte payload size is 1300. The bitstream takes 992 bytes at 0..991 and the
        // spare bytes are 992..999. Then come 0x00 at 1000..1099, 0x01 at 1100..1199 and 0xFF at
        // 1200..1299.
        uchar* d = frame->data();
        const int s = int(size);
        std::memset(d + s - 300, 0x00, 100);
        std::memset(d + s - 200, 0x01, 100);
        std::memset(d + s - 100, 0xFF, 100);
        checkCodecWord(u32At(payload), frame);
        IfFrameMeta* meta = frame->meta();
        // Bit 0 takes precedence over bit 1; with neither set, the frame type stays as allocated.
        if (flags & kFlagFrameType0)
            meta->setFrameType(false);
        else if (flags & kFlagFrameType1)
            meta->setFrameType(true);
        QFrameUtils::copy(payload + kVideoBitstreamOffset, d, length - kVideoBitstreamOffset);
    }

    // Shared by both branches: channel, time in milliseconds and the frame flag.
    IfFrameMeta* meta = frame->meta();
    meta->setChannel(header[kVideoChannelOffset]);
    meta->setTime(QCoreTime::fileTimeToMsecs(fileTimeAt(header)));
    meta->setFlag((flags & kFlagFrame) != 0);
    return true;
}

bool isJfif(const uchar* bytes, int length)
{
    return bytes && signatureAt(bytes, length, 0);
}

bool isPrefixedJfif(const uchar* bytes, int length)
{
    if (!bytes || length <= 2)
        return false;
    const qint16 s16 = qint16(u16At(bytes));
    // The offset is s16 >> 3 plus 3. For example, s16 = 80 checks offset 13, which needs more than
    // 23 bytes; a prefix that is not positive is not looked at.
    const qint64 k16 = qMax<qint64>((qint64(s16) >> 3) + 3, 0);
    if (s16 > 0 && signatureAt(bytes, length, k16))
        return true;
    // The 32-bit prefix is looked at only when its four bytes are there.
    if (length < 4)
        return false;
    const qint32 s32 = qint32(u32At(bytes));
    // The same check with 5 added; the 64-bit arithmetic keeps a large s32 from wrapping.
    const qint64 k32 = qMax<qint64>((qint64(s32) >> 3) + 5, 0);
    return s32 > 0 && signatureAt(bytes, length, k32);
}

bool checkCodecWord(quint32 word, IfFrame* frame)
{
    int codec = 0;
    int width = 0;
    int height = 0;
    if (!codecWordValid(word, &codec, &width, &height))
        return false;
    if (frame) {
        IfFrameMeta* meta = frame->meta();
        meta->setFormat(codec);
        meta->setWidth(width);
        meta->setHeight(height);
    }
    return true;
}

void parseAudioBlocks(const uchar* packet, int length, IfFrameAllocator* allocator, IfFrame* frames[kAudioMaxBlocks])
{
    if (!frames)
        return;
    for (int i = 0; i < kAudioMaxBlocks; ++i)
        frames[i] = nullptr;
    if (!packet || length < 4 || !allocator)
        return;
    const quint32 limit = u32At(packet);
    // The packet must hold at least A + 12 bytes, and further down no block may be longer than A.
    if (qint64(length) < qint64(limit) + 12)
        return;
    // The block table, as if zero-filled where the packet ends early.
    uchar table[kAudioDataOffset - kAudioTableOffset] = {};
    // A packet shorter than 284 bytes copies only what it has, and the table fields past its end
    // read as zero, so the count is 0 when the packet ends before it.
    if (length > kAudioTableOffset)
        std::memcpy(table, packet + kAudioTableOffset, size_t(qMin(length, kAudioDataOffset) - kAudioTableOffset));
    const qint64 time = QCoreTime::fileTimeToMsecs(fileTimeAt(table));
    const quint32 mask = u32At(table + 8);
    const int count = u16At(table + 12);
    if (count > kAudioMaxBlocks)
        return;
    // Table layout from its start: time at 0, channel mask at 8, block count at 12, then 32 u16
    // sample rates, 32 samples-per-block values, 32 block lengths and 32 block channels.
    const auto sampleRate = [&table](int c) { return int(u16At(table + 14 + 2 * c)); };
    const auto samplesPerBlock = [&table](int c) { return int(u16At(table + 78 + 2 * c)); };
    const auto blockLength = [&table](int i) { return int(u16At(table + 142 + 2 * i)); };
    const auto blockChannel = [&table](int i) { return int(u16At(table + 206 + 2 * i)); };

    // The blocks lie one after the other, each as long as the table says.
    qint64 position = kAudioDataOffset;
    for (int i = 0; i < count; ++i) {
        const qint64 start = position;
        int bytes = blockLength(i);
        // position advances before any check, so a skipped block still moves the next one on. With
        // lengths 100 and 200, the blocks start at 284 and 384 whatever happens to the first.
        position += bytes;
        const int c = blockChannel(i);
        if (c >= 32 || !(mask & (1u << c)) || sampleRate(c) == 0 || samplesPerBlock(c) == 0
            || quint32(bytes) > limit)
            continue;
        // A block whose bytes reach beyond the packet is dropped.
        if (start + bytes > length)
            continue;
        qint64 from = start;
        // The first 4 bytes of a block of 4 bytes or more are not copied.
        if (bytes >= 4) {
            from += 4;
            bytes -= 4;
        }
        IfFrame* frame = nullptr;
        if (!allocator->allocAudio(&frame, samplesPerBlock(c), sampleRate(c)))
            continue;
        // frames is indexed by block, so skipped blocks leave null entries.
        frames[i] = frame;
        // The copy is capped at the size of the frame that the allocator gave.
        QFrameUtils::copy(packet + from, frame->data(), qMin(bytes, frame->size()));
        frame->meta()->setTime(time);
    }
}

bool expandRunLengths(const QVector<qint32>& in, QVector<qint32>& out, int limit)
{
    const int size = in.size();
    int i = 0;
    while (i < size) {
        // A zero word is an empty run and is skipped.
        const qint32 n = in[i++];
        if (n < 0) {
            if (i >= size)
                return false;
            const qint32 value = in[i++];
            const qint64 repeat = qint64(quint32(n) & 0x7fffffffu);
            // Checked in 64 bits before inserting, so a run of two billion is refused without
            // allocating, and nothing of that run is appended.
            if (out.size() + repeat > limit)
                return false;
            out.insert(out.size(), int(repeat), value);
        } else if (n > 0) {
            if (qint64(i) + n > size)
                return false;
            if (out.size() + qint64(n) > limit)
                return false;
            out.append(in.mid(i, n));
            i += n;
        }
    }
    return true;
}

QString decodeServerText(const char* text, int size)
{
    if (!text || size <= 0)
        return QString();
    const void* zero = std::memchr(text, 0, size_t(size));
    const int count = zero ? int(static_cast<const char*>(zero) - text) : size;
    // The codec lookup happens once, on the first call.
    static QTextCodec* const codec = QTextCodec::codecForName("Windows-1250");
    if (codec)
        return codec->toUnicode(text, count);
    return QString::fromLatin1(text, count);
}

} // namespace QOvraPackets
