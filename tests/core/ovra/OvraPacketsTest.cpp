/*
 * Tests the QOvraPackets functions: the codec word check, video packets parsed into coded or text
 * frames, the JPEG detectors, the payload size limit, audio packets split into per-block frames,
 * run-length expansion and server text decoding. Helpers build packets byte by byte in
 * little-endian order. The bytes are copied into heap buffers of exactly their size and parsed
 * through a counting allocator, so each case can check both the resulting frame and whether
 * anything was allocated. A last test feeds random and half-valid inputs to every parser for a
 * bounded time.
 */
#include "QOvraPackets.h"

#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "QCoreTime.h"
#include "QIfPtr.h"
#include "QMediaFrameAllocator.h"

#include <QTextCodec>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace QOvraPackets;

namespace {

// The real allocator, counting what it is asked for.
class CountingAllocator final : public IfFrameAllocator
{
public:
    // Every alloc variant counts one call before delegating, so calls is the number of frames
    // requested, whether or not they were granted.
    bool query(const Uuid& id, void** out) override { return m_real.query(id, out); }
    bool alloc(int size, IfFrame** out) override
    {
        ++calls;
        return m_real.alloc(size, out);
    }
    bool allocVideo(IfFrame** out, int width, int height, int border) override
    {
        ++calls;
        return m_real.allocVideo(out, width, height, border);
    }
    bool allocAudio(IfFrame** out, int sampleCount, int sampleRate) override
    {
        ++calls;
        return m_real.allocAudio(out, sampleCount, sampleRate);
    }
    bool allocText(IfFrame** out, const QString& text) override
    {
        ++calls;
        return m_real.allocText(out, text);
    }
    int framesInUse() override { return m_real.framesInUse(); }
    int freeFrames() override { return m_real.freeFrames(); }
    qint64 totalBytes() override { return m_real.totalBytes(); }
    void trim() override { m_real.trim(); }

    int calls = 0;

private:
    QMediaFrameAllocator m_real;
};

// Bytes on the heap in an allocation of exactly their size, so that the
// sanitizer build sees a read one byte too far.
class ExactBytes
{
public:
    // Allocates one byte for an empty input, yet data() reports null for it, so parsers get a null
    // pointer with size 0 for empty packets.
    explicit ExactBytes(const std::vector<uchar>& bytes)
        : m_size(int(bytes.size())), m_data(new uchar[bytes.size() ? bytes.size() : 1])
    {
        if (!bytes.empty())
            std::memcpy(m_data.get(), bytes.data(), bytes.size());
    }
    const uchar* data() const { return m_size ? m_data.get() : nullptr; }
    int size() const { return m_size; }

private:
    int m_size;
    std::unique_ptr<uchar[]> m_data;
};

// Writes v little-endian at `at`, growing the vector if it is too short. putU32 is two such
// writes, low half first.
void putU16(std::vector<uchar>& b, size_t at, quint16 v)
{
    if (b.size() < at + 2)
        b.resize(at + 2);
    b[at] = uchar(v);
    b[at + 1] = uchar(v >> 8);
}

void putU32(std::vector<uchar>& b, size_t at, quint32 v)
{
    putU16(b, at, quint16(v));
    putU16(b, at + 2, quint16(v >> 16));
}

// Frame times travel as file time. The tests convert back with fileTimeToMsecs to compare with the
// meta time.
const qint64 kFrameTime = QCoreTime::msecsToFileTime(Q_INT64_C(1700000000123));

// Layout as built here, all little-endian: file time in bytes 0 to 7, channel in byte 14, flags in
// bytes 15 and 16, payload length in bytes 17 to 20.
std::vector<uchar> videoHeader(int channel, quint16 flags, qint32 length, qint64 fileTime = kFrameTime)
{
    std::vector<uchar> h(kVideoHeaderSize, 0);
    putU32(h, 0, quint32(quint64(fileTime)));
    putU32(h, 4, quint32(quint64(fileTime) >> 32));
    for (int i = 8; i < 14; ++i)
        h[size_t(i)] = 0xEE; // never read
    h[14] = uchar(channel);
    putU16(h, 15, flags);
    putU32(h, 17, quint32(length));
    return h;
}

// b0 is the lowest byte. The cases show b0 as a check byte equal to b1 + b2 + b3 modulo 256. b1
// carries the codec, with its high bit choosing units of 8 instead of 16. b2 is the height and b3
// the width, in those units.
quint32 codecWord(uchar b0, uchar b1, uchar b2, uchar b3)
{
    return quint32(b0) | (quint32(b1) << 8) | (quint32(b2) << 16) | (quint32(b3) << 24);
}

// b0 made to match.
quint32 goodWord(uchar b1, uchar b2, uchar b3)
{
    return codecWord(uchar(b1 + b2 + b3), b1, b2, b3);
}

// Eight bytes in front of the bitstream: the codec word, then four 0x55 bytes.
std::vector<uchar> videoPayload(quint32 word, const std::vector<uchar>& bitstream)
{
    std::vector<uchar> p(8, 0x55);
    putU32(p, 0, word);
    p.insert(p.end(), bitstream.begin(), bitstream.end());
    return p;
}

// Four 0x33 bytes that the parser skips, then the text without a terminator.
std::vector<uchar> textPayload(const std::string& text)
{
    std::vector<uchar> p(4 + text.size(), 0x33);
    std::copy(text.begin(), text.end(), p.begin() + 4);
    return p;
}

// The ten-byte signature that isJfif and isPrefixedJfif look for.
const std::vector<uchar> kJfif = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46};

struct Parsed
{
    bool ok = false;
    QIfPtr<IfFrame> frame;
    int allocations = 0;
};

// Parses with a fresh CountingAllocator and exact-size copies of header and payload, so any read
// past either buffer leaves its allocation.
Parsed parse(const std::vector<uchar>& header, const std::vector<uchar>& payload)
{
    CountingAllocator allocator;
    ExactBytes h(header);
    ExactBytes p(payload);
    IfFrame* out = nullptr;
    Parsed result;
    result.ok = parseVideoPacket(h.data(), p.data(), p.size(), &allocator, &out);
    result.frame.adopt(out);
    result.allocations = allocator.calls;
    return result;
}

// Deterministic, non-constant bytes: i * 7 + 1 modulo 256.
std::vector<uchar> bitstream(int n)
{
    std::vector<uchar> b(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        b[size_t(i)] = uchar(i * 7 + 1);
    return b;
}

} // namespace

TEST(OvraPacketsTest, CodecWords)
{
    struct Case
    {
        const char* name;
        quint32 word;
        bool ok;
        int format, width, height;
    };
    // Case two as a worked example. 0x82 + 0x12 + 0x18 = 0xAC matches the check byte, and 0x82 is
    // codec 2 in units of 8. Width 0x18 = 24 gives 192, and height 0x12 = 18 gives 144. Case one
    // differs only in its check byte, 0x2C. In the wrap case, 0x82 + 0xFF + 0xFF = 0x280 keeps
    // only 0x80, and 255 * 8 = 2040.
    const Case cases[] = {
        {"check byte wrong", codecWord(0x2C, 0x82, 0x12, 0x18), false, 0, 0, 0},
        {"H.264 in units of 8", codecWord(0xAC, 0x82, 0x12, 0x18), true, 2, 192, 144},
        {"MPEG-4 in units of 16", goodWord(0x01, 0x12, 0x16), true, 1, 352, 288},
        {"H.265", goodWord(0x05, 0x0A, 0x0B), true, 5, 176, 160},
        {"H.265 in units of 8", goodWord(0x85, 0x87, 0xF0), true, 5, 1920, 1080},
        {"codec 3", goodWord(0x03, 0x12, 0x16), false, 0, 0, 0},
        {"codec 4", goodWord(0x84, 0x12, 0x16), false, 0, 0, 0},
        {"codec 0", goodWord(0x00, 0x12, 0x16), false, 0, 0, 0},
        {"check byte wraps", goodWord(0x82, 0xFF, 0xFF), true, 2, 2040, 2040},
    };
    // Each case is checked with a frame, whose meta must stay zero on refusal, and again with a
    // null frame, which must give the same verdict.
    QMediaFrameAllocator allocator;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IfFrame* raw = nullptr;
        ASSERT_TRUE(allocator.alloc(16, &raw));
        QIfPtr<IfFrame> frame;
        frame.adopt(raw);
        EXPECT_EQ(checkCodecWord(c.word, frame.get()), c.ok);
        EXPECT_EQ(frame->meta()->format(), c.format);
        EXPECT_EQ(frame->meta()->width(), c.width);
        EXPECT_EQ(frame->meta()->height(), c.height);
        EXPECT_EQ(checkCodecWord(c.word, nullptr), c.ok);
    }
}

TEST(OvraPacketsTest, VideoPacketsBecomeCodedFrames)
{
    struct Case
    {
        const char* name;
        quint16 flags;
        quint32 word;
        int bitstreamBytes;
        int format, width, height;
        bool frameType, flag;
    };
    // With both type bits set the picture reads as type 0, so frameType is false. With 0xFFF8 it
    // stays a coded picture with the frame flag set.
    const Case cases[] = {
        {"key frame with flag", kFlagFrameType0 | kFlagFrame, codecWord(0xAC, 0x82, 0x12, 0x18), 20, 2, 192, 144,
         false, true},
        {"frame type 1", kFlagFrameType1, goodWord(0x01, 0x12, 0x16), 1, 1, 352, 288, true, false},
        {"both type bits: type 0", kFlagFrameType0 | kFlagFrameType1, goodWord(0x05, 0x10, 0x10), 3000, 5, 256,
         256, false, false},
        {"other bits ignored", 0xFFF8, goodWord(0x02, 0x01, 0x01), 4, 2, 16, 16, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uchar> bits = bitstream(c.bitstreamBytes);
        const std::vector<uchar> payload = videoPayload(c.word, bits);
        const int length = int(payload.size());
        // Channel 31 from the header comes back as the meta channel.
        Parsed r = parse(videoHeader(31, c.flags, length), payload);
        ASSERT_TRUE(r.ok);
        ASSERT_TRUE(r.frame);
        EXPECT_EQ(r.allocations, 1);
        IfFrameMeta* meta = r.frame->meta();
        EXPECT_EQ(meta->format(), c.format);
        EXPECT_EQ(meta->width(), c.width);
        EXPECT_EQ(meta->height(), c.height);
        EXPECT_EQ(meta->frameType(), c.frameType);
        EXPECT_EQ(meta->flag(), c.flag);
        EXPECT_EQ(meta->channel(), 31);
        EXPECT_EQ(meta->time(), QCoreTime::fileTimeToMsecs(kFrameTime));

        // The frame holds the payload length plus 300 bytes: the bitstream from offset 0, then,
        // from offset length, 100 zero bytes, 100 bytes of 0x01 and 100 of 0xFF. For 20 bitstream
        // bytes the length is 28 and the frame is 328 bytes. Bytes 20 to 27 are not checked.
        const int s = length + 300;
        ASSERT_EQ(r.frame->size(), s);
        const uchar* d = r.frame->data();
        EXPECT_EQ(std::memcmp(d, bits.data(), bits.size()), 0);
        for (int i = 0; i < 100; ++i) {
            ASSERT_EQ(d[s - 300 + i], 0x00) << i;
            ASSERT_EQ(d[s - 200 + i], 0x01) << i;
            ASSERT_EQ(d[s - 100 + i], 0xFF) << i;
        }
    }
}

// Every payload that is to be dropped, with the promise that nothing is
// allocated for a length the received bytes do not back.
TEST(OvraPacketsTest, PayloadsThatAreDropped)
{
    const quint32 h264 = codecWord(0xAC, 0x82, 0x12, 0x18);
    const std::vector<uchar> good = videoPayload(h264, bitstream(32));
    // The random test builds a 16-bit prefix s so that the signature lies at k = s / 8 + 3, hence
    // 40 / 8 + 3 = 8. Six 0xAA bytes fill the gap before it.
    std::vector<uchar> prefixed16 = {40, 0, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}; // s = 40: k = 8
    prefixed16.insert(prefixed16.end(), kJfif.begin(), kJfif.end());
    prefixed16.push_back(0);
    std::vector<uchar> prefixed32 = {0x40, 0x00, 0x00, 0x00}; // 16-bit s = 64: k = 11, no signature there
    prefixed32.resize(13, 0xAA); // 32-bit s = 64: k = 13
    prefixed32.insert(prefixed32.end(), kJfif.begin(), kJfif.end());
    prefixed32.push_back(0);
    std::vector<uchar> jfif = kJfif;
    jfif.push_back(0);

    struct Case
    {
        const char* name;
        quint16 flags;
        qint32 length;
        std::vector<uchar> payload;
        int allocations;
    };
    // Every case expects zero allocations, so each is refused before a frame is requested. Length
    // 8 is a codec word with no bitstream. -300 and -299 are the lengths for which length + 300,
    // the coded frame size, would be 0 and 1.
    const std::vector<Case> cases = {
        {"length 8", 0, 8, videoPayload(h264, {}), 0},
        {"length 4", 0, 4, {0xAC, 0x82, 0x12, 0x18}, 0},
        {"length 0", 0, 0, {}, 0},
        {"length -1", 0, -1, good, 0},
        {"length -300", 0, -300, good, 0},
        {"length -299", 0, -299, good, 0},
        {"most negative length", 0, qint32(0x80000000), good, 0},
        {"length one beyond the bytes received", 0, qint32(good.size()) + 1, good, 0},
        {"largest length", 0, 0x7fffffff, good, 0},
        {"text length beyond the bytes received", kFlagText, 20, textPayload("abc"), 0},
        {"text length negative", kFlagText, -4, textPayload("abc"), 0},
        {"JPEG", 0, qint32(jfif.size()), jfif, 0},
        {"JPEG as text", kFlagText, qint32(jfif.size()), jfif, 0},
        {"JPEG behind a 16-bit prefix", 0, qint32(prefixed16.size()), prefixed16, 0},
        {"JPEG behind a 32-bit prefix", 0, qint32(prefixed32.size()), prefixed32, 0},
        {"bad check byte", 0, 16, videoPayload(codecWord(0x2C, 0x82, 0x12, 0x18), bitstream(8)), 0},
        {"codec 3", 0, 16, videoPayload(goodWord(0x03, 1, 1), bitstream(8)), 0},
        {"codec 4", 0, 16, videoPayload(goodWord(0x04, 1, 1), bitstream(8)), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Header channel 0 with the case's flags and length. The payload is copied exactly, so a
        // length larger than it must be caught without reading past it.
        Parsed r = parse(videoHeader(0, c.flags, c.length), c.payload);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.frame);
        EXPECT_EQ(r.allocations, c.allocations);
    }

    // The signature alone, 10 bytes, is no JPEG: the length decides.
    EXPECT_FALSE(isJfif(kJfif.data(), 10));
    EXPECT_TRUE(isJfif(jfif.data(), 11));
    EXPECT_TRUE(isPrefixedJfif(prefixed16.data(), int(prefixed16.size())));
    // Without its last byte, the prefixed signature ends at the buffer's end and no longer counts,
    // just as isJfif refuses the bare 10 bytes.
    EXPECT_FALSE(isPrefixedJfif(prefixed16.data(), int(prefixed16.size()) - 1));
    EXPECT_TRUE(isPrefixedJfif(prefixed32.data(), int(prefixed32.size())));
    // A negative prefix never matches, even with the signature at 0.
    std::vector<uchar> negative = {0xF0, 0xFF, 0xFF, 0xFF};
    negative.insert(negative.end(), kJfif.begin(), kJfif.end());
    negative.push_back(0);
    EXPECT_FALSE(isPrefixedJfif(negative.data(), int(negative.size())));
    // Three bytes: only the 16-bit prefix is looked at.
    ExactBytes three({0x40, 0x00, 0x00});
    EXPECT_FALSE(isPrefixedJfif(three.data(), three.size()));
}

// No picture needs more than the limit; above it nothing is allocated, so a
// hostile server cannot leave a huge frame in every decoder.
TEST(OvraPacketsTest, VideoPayloadsAboveTheLimitAreRefusedBeforeAllocating)
{
    const quint32 h264 = codecWord(0xAC, 0x82, 0x12, 0x18);
    for (const qint32 length : {kMaxVideoPayload, kMaxVideoPayload + 1}) {
        SCOPED_TRACE(length);
        // Eight bytes of codec word and filler plus length - 8 bytes, so the payload size equals
        // length.
        const std::vector<uchar> payload = videoPayload(h264, std::vector<uchar>(size_t(length - 8), 0x55));
        const std::vector<uchar> header = videoHeader(0, 0, length);
        const Parsed r = parse(header, payload);
        // At the limit the packet parses with one allocation. One byte above it, the packet is
        // refused with none.
        EXPECT_EQ(length == kMaxVideoPayload, r.ok);
        EXPECT_EQ(length == kMaxVideoPayload ? 1 : 0, r.allocations);
        EXPECT_EQ(length, videoPayloadLength(header.data()));
        // Also without an application to log to.
        EXPECT_EQ(length > kMaxVideoPayload, refuseOversizedVideo(header.data(), nullptr, "id", "address"));
    }
}

TEST(OvraPacketsTest, TextPayloadsBecomeTextFrames)
{
    struct Case
    {
        const char* name;
        std::vector<uchar> payload;
        qint32 length; // -1: the whole payload
        QString text;
    };
    const std::string longText(150, 'x');
    std::vector<uchar> beyond = textPayload("Hello");
    beyond.push_back('X'); // received, but not part of the payload
    std::vector<uchar> latin1 = textPayload("Stra\xDF" "e");
    latin1.push_back(0);
    const std::vector<Case> cases = {
        {"ended by zero", [] { auto p = textPayload("Kamera 1"); p.push_back(0); p.push_back('j'); return p; }(),
         -1, "Kamera 1"},
        {"150 characters give 99", textPayload(longText), -1, QString(99, 'x')},
        {"no zero: the payload's end ends it", beyond, qint32(beyond.size()) - 1, "Hello"},
        {"Latin-1", latin1, -1, QString::fromUtf8("Straße")},
        {"nothing after the 4 unread bytes", textPayload(""), -1, ""},
        {"shorter than 4 bytes", {1, 2}, -1, ""},
        {"empty", {}, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case length of -1 means the whole payload. The beyond case uses one less, leaving its
        // extra byte outside the payload.
        const qint32 length = c.length < 0 ? qint32(c.payload.size()) : c.length;
        // The flags set text, frame and frame type 1, but only the frame flag reaches a text
        // frame's meta.
        Parsed r = parse(videoHeader(3, kFlagText | kFlagFrame | kFlagFrameType1, length), c.payload);
        ASSERT_TRUE(r.ok);
        ASSERT_TRUE(r.frame);
        IfFrameMeta* meta = r.frame->meta();
        EXPECT_EQ(meta->format(), IfFrameMeta::FormatText);
        // Read as UTF-16 up to the first zero, so the text frame's data must end with one.
        EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(r.frame->data())), c.text);
        EXPECT_EQ(meta->channel(), 3);
        EXPECT_TRUE(meta->flag());
        EXPECT_FALSE(meta->frameType()); // the type bits are for pictures only
        EXPECT_EQ(meta->time(), QCoreTime::fileTimeToMsecs(kFrameTime));
    }
}

namespace {

// An audio block packet built field by field.
struct AudioPacket
{
    qint64 limit = -1; // -1: the bytes after the first 12
    qint64 fileTime = kFrameTime;
    // Bit c set marks channel c as having a rate and a block sample count.
    quint32 mask = 0;
    int count = 0;
    // rate and samples are indexed by channel, while length and channel are indexed by block
    // number.
    quint16 rate[32] = {};
    quint16 samples[32] = {};
    quint16 length[32] = {};
    quint16 channel[32] = {};
    std::vector<std::vector<uchar>> blocks;

    void channelFormat(int c, quint16 sampleRate, quint16 samplesPerBlock)
    {
        mask |= 1u << c;
        rate[c] = sampleRate;
        samples[c] = samplesPerBlock;
    }
    // A block whose first 4 bytes are skipped and whose rest is `fill`.
    void addBlock(int c, int bytes, uchar fill)
    {
        std::vector<uchar> block(size_t(bytes), fill);
        for (int i = 0; i < bytes && i < 4; ++i)
            block[size_t(i)] = 0xEE;
        // Blocks are numbered in the order added. A case may later overwrite count so that it
        // disagrees with the blocks present.
        length[count] = quint16(bytes);
        channel[count] = quint16(c);
        blocks.push_back(block);
        ++count;
    }
    // Layout as written: limit at 0, filler at 4 and 8, file time at 12, channel mask at 20, block
    // count at 24. Four tables of 32 16-bit values follow at 26, 90, 154 and 218, then the blocks
    // in order. The limit is written last because its default, the packet size minus 12, depends
    // on the blocks.
    std::vector<uchar> bytes() const
    {
        std::vector<uchar> p(kAudioDataOffset, 0);
        putU32(p, 4, 0xDDDDDDDD);
        putU32(p, 8, 0xDDDDDDDD);
        putU32(p, 12, quint32(quint64(fileTime)));
        putU32(p, 16, quint32(quint64(fileTime) >> 32));
        putU32(p, 20, mask);
        putU16(p, 24, quint16(count));
        for (int i = 0; i < 32; ++i) {
            putU16(p, size_t(26 + 2 * i), rate[i]);
            putU16(p, size_t(90 + 2 * i), samples[i]);
            putU16(p, size_t(154 + 2 * i), length[i]);
            putU16(p, size_t(218 + 2 * i), channel[i]);
        }
        for (const auto& block : blocks)
            p.insert(p.end(), block.begin(), block.end());
        putU32(p, 0, quint32(limit >= 0 ? limit : qint64(p.size()) - 12));
        return p;
    }
};

struct AudioResult
{
    std::vector<QIfPtr<IfFrame>> frames;
};

// The allocator is static and shared by every call. The returned frames are held by QIfPtrs and
// released along with the result.
AudioResult parseAudio(const std::vector<uchar>& packet)
{
    static QMediaFrameAllocator allocator;
    ExactBytes bytes(packet);
    IfFrame* frames[kAudioMaxBlocks];
    std::memset(frames, 0xAB, sizeof frames); // every entry is set
    parseAudioBlocks(bytes.data(), bytes.size(), &allocator, frames);
    AudioResult result;
    for (IfFrame* frame : frames) {
        QIfPtr<IfFrame> held;
        held.adopt(frame);
        result.frames.push_back(std::move(held));
    }
    return result;
}

// The block's bytes after its first 4, as far as the frame holds them.
void expectBlock(const QIfPtr<IfFrame>& frame, uchar fill, int samples, int rate)
{
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->meta()->format(), IfFrameMeta::FormatAudio);
    EXPECT_EQ(frame->meta()->sampleCount(), samples);
    EXPECT_EQ(frame->meta()->sampleRate(), rate);
    EXPECT_EQ(frame->meta()->time(), QCoreTime::fileTimeToMsecs(kFrameTime));
    // Samples are two bytes each, so 8 samples give a 16-byte frame, and every byte must equal the
    // block's fill.
    ASSERT_EQ(frame->size(), samples * 2);
    for (int i = 0; i < frame->size(); ++i)
        ASSERT_EQ(frame->data()[i], fill) << i;
}

} // namespace

// Each block is read from its own place: the blocks follow one another as
// long as the table says, whether or not an earlier one was accepted.
TEST(OvraPacketsTest, AudioBlocksAreReadFromConsecutivePlaces)
{
    AudioPacket packet;
    // Channel 1 runs at 8000 with 8 samples per block, giving 16-byte frames. Channel 6 runs at
    // 16000 with 4 samples, giving 8-byte frames.
    packet.channelFormat(1, 8000, 8);
    packet.channelFormat(6, 16000, 4);
    packet.addBlock(1, 4 + 16, 0x11);
    packet.addBlock(5, 4 + 16, 0x22); // mask bit 5 clear: skipped, but its bytes are there
    packet.addBlock(6, 4 + 8, 0x33);
    packet.addBlock(1, 4 + 40, 0x44); // longer than the frame: the frame's size is copied
    AudioResult r = parseAudio(packet.bytes());
    // Block 3 starts after 20 + 20 + 12 bytes of earlier blocks, the skipped block 1 included. Its
    // first 16 bytes after the 4 skipped fill the frame.
    expectBlock(r.frames[0], 0x11, 8, 8000);
    EXPECT_FALSE(r.frames[1]);
    expectBlock(r.frames[2], 0x33, 4, 16000);
    expectBlock(r.frames[3], 0x44, 8, 8000);
    for (int i = 4; i < 32; ++i)
        EXPECT_FALSE(r.frames[size_t(i)]) << i;
}

TEST(OvraPacketsTest, AudioBlocksThatAreDropped)
{
    struct Case
    {
        const char* name;
        std::function<void(AudioPacket&)> change;
        std::function<void(std::vector<uchar>&)> cut;
        std::vector<bool> present; // blocks 0 and 1
    };
    // Block 0 is the one broken in most cases, and block 1 still comes out. A limit of 23 is one
    // below block 0's 24 bytes. Block 1's 20 bytes pass although both blocks together exceed 23,
    // so each block is measured on its own. 0xFFFFFFFF + 12 would wrap to 11 in 32 bits, yet that
    // packet is refused.
    const std::vector<Case> cases = {
        {"both good", [](AudioPacket&) {}, nullptr, {true, true}},
        {"channel 32", [](AudioPacket& p) { p.channel[0] = 32; }, nullptr, {false, true}},
        {"channel 65535", [](AudioPacket& p) { p.channel[0] = 0xFFFF; }, nullptr, {false, true}},
        {"mask bit clear", [](AudioPacket& p) { p.mask &= ~(1u << 2); }, nullptr, {false, true}},
        {"sample rate 0", [](AudioPacket& p) { p.rate[2] = 0; }, nullptr, {false, true}},
        {"samples per block 0", [](AudioPacket& p) { p.samples[2] = 0; }, nullptr, {false, true}},
        {"block longer than A", [](AudioPacket& p) { p.limit = 23; }, nullptr, {false, true}},
        {"33 blocks", [](AudioPacket& p) { p.count = 33; }, nullptr, {false, false}},
        {"shorter than A + 12", [](AudioPacket& p) { p.limit = 0xFFFFFFFF; }, nullptr, {false, false}},
        {"last block beyond the packet", [](AudioPacket& p) { p.limit = 24; },
         [](std::vector<uchar>& b) { b.pop_back(); },
         {true, false}},
        {"packet ends inside the table", [](AudioPacket& p) { p.limit = 0; },
         [](std::vector<uchar>& b) { b.resize(100); }, {false, false}},
        {"packet of 3 bytes", [](AudioPacket&) {}, [](std::vector<uchar>& b) { b.resize(3); }, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioPacket packet;
        // Channels 2 and 3 at 8000 with 10 samples give 20-byte frames. Block 0 has 24 bytes and
        // block 1 has 20.
        packet.channelFormat(2, 8000, 10);
        packet.channelFormat(3, 8000, 10);
        packet.addBlock(2, 24, 0x12);
        packet.addBlock(3, 20, 0x13);
        c.change(packet);
        std::vector<uchar> bytes = packet.bytes();
        if (c.cut)
            c.cut(bytes);
        AudioResult r = parseAudio(bytes);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(bool(r.frames[size_t(i)]), c.present[size_t(i)]) << "block " << i;
    }

    // A packet shorter than its table is read as if zero-filled: block 0 of
    // channel 0, length 0, lies at 284, beyond the 100 bytes received.
    AudioPacket shortPacket;
    shortPacket.limit = 0;
    shortPacket.channelFormat(0, 8000, 10);
    shortPacket.count = 1;
    std::vector<uchar> bytes = shortPacket.bytes();
    bytes.resize(100);
    EXPECT_FALSE(parseAudio(bytes).frames[0]);

    // A block shorter than 4 bytes keeps them all.
    AudioPacket tiny;
    tiny.channelFormat(4, 8000, 1);
    // A 2-byte block for a one-sample channel: nothing is skipped, and both bytes fill the 2-byte
    // frame.
    tiny.addBlock(4, 2, 0);
    tiny.blocks[0] = {0x7A, 0x7B};
    AudioResult r = parseAudio(tiny.bytes());
    ASSERT_TRUE(r.frames[0]);
    EXPECT_EQ(r.frames[0]->data()[0], 0x7A);
    EXPECT_EQ(r.frames[0]->data()[1], 0x7B);
}

TEST(OvraPacketsTest, RunLengthsExpand)
{
    struct Case
    {
        const char* name;
        QVector<qint32> in;
        int limit;
        bool ok;
        QVector<qint32> out; // after the existing value 42
    };
    // A negative word is a run: its low 31 bits count copies of the next word, so 0x80000003, 7
    // gives 7, 7, 7. A positive word n is followed by n literals, and 0 adds nothing. The limit
    // bounds the whole vector, the 42 included: a run of 4 reaches 5 exactly, and one more literal
    // fails. On failure, what was appended before stays.
    const std::vector<Case> cases = {
        {"run and literals", {qint32(0x80000003), 7, 2, 1, 9}, 100, true, {42, 7, 7, 7, 1, 9}},
        {"zero stands for nothing", {0, 1, 5, 0}, 100, true, {42, 5}},
        {"run without its value", {qint32(0x80000005)}, 100, false, {42}},
        {"literals beyond the end", {3, 1, 2}, 100, false, {42}},
        {"ends after what was whole", {1, 8, 4, 1}, 100, false, {42, 8}},
        {"run of 2^31 - 1 is not built", {-1, 6}, 1500, false, {42}},
        {"exactly up to the limit", {qint32(0x80000004), 3}, 5, true, {42, 3, 3, 3, 3}},
        {"one past the limit", {qint32(0x80000004), 3, 1, 9}, 5, false, {42, 3, 3, 3, 3}},
        {"empty", {}, 0, true, {42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVector<qint32> out{42};
        EXPECT_EQ(expandRunLengths(c.in, out, c.limit), c.ok);
        EXPECT_EQ(out, c.out);
    }
}

TEST(OvraPacketsTest, ServerTextsAreDecoded)
{
    // Decoding stops at the first zero byte or at the given size, whichever comes first.
    EXPECT_EQ(decodeServerText("Kamera\0junk", 11), "Kamera");
    EXPECT_EQ(decodeServerText("Eingang", 4), "Eing"); // no zero within the size
    EXPECT_EQ(decodeServerText(nullptr, 4), "");
    EXPECT_EQ(decodeServerText("x", 0), "");
    // The expected result depends on whether Qt offers the Windows-1250 codec. Without it the
    // bytes are read as Latin-1.
    const char text[] = "\x8A\xE8\0";
    if (QTextCodec::codecForName("Windows-1250"))
        EXPECT_EQ(decodeServerText(text, 3), QString::fromUtf8("Šč"));
    else
        EXPECT_EQ(decodeServerText(text, 3), QString::fromLatin1("\x8A\xE8"));
}

// Random bytes, and random packets that pass the first checks, through every
// parser for a bounded time; the sanitizer build checks every read.
TEST(OvraPacketsTest, ParsersSurviveRandomBytes)
{
    // A fixed seed gives every run the same sequence. The loop ends after 1.5 s or 200000 rounds,
    // whichever comes first.
    std::mt19937 random(20261214);
    auto byte = [&random] { return uchar(random() & 0xff); };
    auto randomBytes = [&](int n) {
        std::vector<uchar> b(static_cast<size_t>(n));
        for (auto& x : b)
            x = byte();
        return b;
    };
    CountingAllocator allocator;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    int rounds = 0;
    while (std::chrono::steady_clock::now() < deadline && rounds < 200000) {
        ++rounds;
        // Video: a random header, its length often near the bytes received.
        const int available = int(random() % 600);
        std::vector<uchar> header = randomBytes(kVideoHeaderSize);
        const int choice = int(random() % 4);
        if (choice != 0)
            putU32(header, 17, quint32(available - 12 + int(random() % 24)));
        std::vector<uchar> payload = randomBytes(available);
        // Choice 2 writes a valid codec word for codec 1 or 2.
        if (choice == 2 && available >= 4) // a valid codec word
            putU32(payload, 0, goodWord(uchar(1 + (random() % 2)), byte(), byte()));
        // Choice 3 puts the signature at k, from 3 to 10, and sets the prefix to (k - 3) * 8 plus
        // up to 7, the s for which s / 8 + 3 = k. Twenty-four bytes leave room for k plus the
        // signature.
        if (choice == 3 && available >= 24) { // a 16-bit prefix in front of the signature
            const int k = 3 + int(random() % 8);
            putU16(payload, 0, quint16((k - 3) * 8 + int(random() % 8)));
            std::copy(kJfif.begin(), kJfif.end(), payload.begin() + k);
        }
        ExactBytes h(header);
        ExactBytes p(payload);
        IfFrame* out = nullptr;
        parseVideoPacket(h.data(), p.data(), p.size(), &allocator, &out);
        // Every frame made is released, so the final framesInUse check can reach zero.
        if (out)
            out->decRef();
        isJfif(p.data(), p.size());
        isPrefixedJfif(p.data(), p.size());

        // Audio: random, or a table whose fields are kept small.
        std::vector<uchar> audio = randomBytes(int(random() % 700));
        // Half of the packets long enough for the table get a limit below their size and small
        // sample counts and lengths. Their block counts and channel numbers go up to 33, past the
        // 32 the parser accepts.
        if (audio.size() >= kAudioDataOffset && (random() % 2)) {
            putU32(audio, 0, quint32(random() % audio.size()));
            putU16(audio, 24, quint16(random() % 34));
            for (int i = 0; i < 32; ++i) {
                putU16(audio, size_t(90 + 2 * i), quint16(random() % 64));
                putU16(audio, size_t(154 + 2 * i), quint16(random() % 128));
                putU16(audio, size_t(218 + 2 * i), quint16(random() % 34));
            }
        }
        ExactBytes a(audio);
        IfFrame* frames[kAudioMaxBlocks];
        parseAudioBlocks(a.data(), a.size(), &allocator, frames);
        for (IfFrame* frame : frames) {
            if (frame)
                frame->decRef();
        }

        QVector<qint32> words(int(random() % 12));
        for (qint32& w : words)
            w = (random() % 3 == 0) ? qint32(random()) : qint32(random() % 9) - 4;
        QVector<qint32> expanded;
        expandRunLengths(words, expanded, 4096);
        // The limit must hold however the words are formed.
        EXPECT_LE(expanded.size(), 4096);

        std::vector<uchar> text = randomBytes(int(random() % 40));
        ExactBytes t(text);
        decodeServerText(reinterpret_cast<const char*>(t.data()), t.size());
    }
    // At least 100 rounds must have run, and every frame allocated must have been released again.
    EXPECT_GT(rounds, 100);
    EXPECT_EQ(allocator.framesInUse(), 0);
}
