// The simulated server's recorded video, through raw TCP clients: the
// archive connection's range, seeks and frames, and the map connection's
// run-length coded map.

#include "OvraSimArchive.h"
#include "OvraSimRecording.h"
#include "OvraSimTesting.h"
#include "OvraSimTime.h"

using namespace ovrasimtest;
using ovrasim::OvraSimArchive;
using ovrasim::OvraSimConfig;
using ovrasim::OvraSimRecording;
using ovrasim::OvraSimTime;

namespace {

using Bytes = OvraTestLink::Bytes;

// Little-endian, least significant byte first; the value goes through uint64_t so that the shifts
// act on the bit pattern of negative times.
Bytes le64(int64_t value)
{
    Bytes b(8);
    for (int i = 0; i < 8; ++i)
        b[size_t(i)] = uint8_t(uint64_t(value) >> (8 * i));
    return b;
}

// Reads 8 bytes at the offset as a little-endian signed value, the inverse of le64.
int64_t i64(const Bytes& b, size_t offset)
{
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i)
        v |= uint64_t(b[offset + i]) << (8 * i);
    return int64_t(v);
}

// Joins the parts in order into one payload.
Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Expands a run-length list as the client does.
std::vector<int32_t> expand(const Bytes& b, size_t offset, uint32_t words)
{
    // Reads `words` little-endian 32-bit words, starting at the offset.
    std::vector<int32_t> in;
    for (uint32_t i = 0; i < words; ++i)
        in.push_back(int32_t(OvraTestLink::u32(b, offset + 4 * i)));
    std::vector<int32_t> out;
    for (size_t i = 0; i < in.size();) {
        const int32_t n = in[i++];
        // A negative count word means a run: its low 31 bits say how often the next word repeats.
        // So {0x80000003, 2, 1, 5} expands to {2, 2, 2, 5}, where the count 1 copies the single
        // literal 5.
        if (n < 0) {
            out.insert(out.end(), size_t(uint32_t(n) & 0x7fffffffu), in[i++]);
        } else {
            // A count of zero or more copies that many literal words after it.
            out.insert(out.end(), in.begin() + long(i), in.begin() + long(i) + n);
            i += size_t(n);
        }
    }
    return out;
}

} // namespace

TEST(OvraSimArchive, SeeksAndFrameRequestsServeTheRecording)
{
    OvraSimConfig config = quietConfig(2);
    config.frameRate = 10;
    auto server = startServer(config);
    // Connects on the port above the main port and logs in there with 1.
    OvraTestLink client(server->port() + 1);
    ASSERT_TRUE(login(client, 1));
    // Start followed by Refresh makes the server report its recording range: begin at offset 4 and
    // end at offset 12, as wire times.
    client.send(OvraSimArchive::kStart, concat({OvraTestLink::le32(1), OvraTestLink::le32(0)}));
    client.send(OvraSimArchive::kRefresh, OvraTestLink::le32(0));
    auto range = client.readType(OvraSimArchive::kRange);
    ASSERT_TRUE(range);
    EXPECT_EQ(OvraSimRecording::kBegin, OvraSimTime::fromWire(i64(range->payload, 4)));
    EXPECT_EQ(OvraSimRecording::kEnd, OvraSimTime::fromWire(i64(range->payload, 12)));

    // Both cameras from 1.95 s on: the key frame at 1 s starts each camera.
    const int64_t t = OvraSimRecording::kBegin + 1950;
    // Seek payload: the wire time, camera mask 0x3 for cameras 0 and 1, and the tag 0x00070001,
    // which the seek-done reply echoes at offset 32.
    client.send(OvraSimArchive::kSeek, concat({le64(OvraSimTime::toWire(t)), OvraTestLink::le32(0x3),
                                               OvraTestLink::le32(0), OvraTestLink::le32(0x00070001),
                                               OvraTestLink::le32(0)}));
    auto done = client.readType(OvraSimArchive::kSeekDone);
    ASSERT_TRUE(done);
    EXPECT_EQ(0x00070001u, OvraTestLink::u32(done->payload, 32));

    // Asks for 4 frames under a new tag; each frame carries that tag at offset 44 and its index
    // within the request at offset 48.
    client.send(OvraSimArchive::kGetFrames, concat({OvraTestLink::le32(4), OvraTestLink::le32(0),
                                                    OvraTestLink::le32(0x00070002)}));
    const struct
    {
        int camera;
        int64_t time;
        uint32_t kind;
    } expected[] = {{0, 1000, 1}, {1, 1000, 1}, {0, 1100, 2}, {1, 1100, 2}};
    for (uint32_t n = 0; n < 4; ++n) {
        auto frame = client.readType(OvraSimArchive::kFrame);
        ASSERT_TRUE(frame);
        const Bytes& p = frame->payload;
        // The data length at offset 56 plus the fixed header size gives the whole payload size.
        ASSERT_EQ(OvraSimArchive::kFrameHeaderSize + OvraTestLink::u32(p, 56), p.size());
        EXPECT_EQ(uint32_t(expected[n].camera), OvraTestLink::u32(p, 0));
        // The frame time is the wire time at offset 16, compared here relative to the recording's
        // begin.
        EXPECT_EQ(OvraSimRecording::kBegin + expected[n].time, OvraSimTime::fromWire(i64(p, 16)));
        EXPECT_EQ(0x00070002u, OvraTestLink::u32(p, 44));
        EXPECT_EQ(n, OvraTestLink::u32(p, 48));
        EXPECT_EQ(expected[n].kind, OvraTestLink::u32(p, 52));
    }

    // In the gap: its text first, then the alarm segment.
    client.send(OvraSimArchive::kSeek, concat({le64(OvraSimTime::toWire(OvraSimRecording::kBegin + 25000)),
                                               OvraTestLink::le32(0x1), OvraTestLink::le32(0),
                                               OvraTestLink::le32(0x00080001), OvraTestLink::le32(0)}));
    ASSERT_TRUE(client.readType(OvraSimArchive::kSeekDone));
    client.send(OvraSimArchive::kGetFrames, concat({OvraTestLink::le32(2), OvraTestLink::le32(0),
                                                    OvraTestLink::le32(0x00080002)}));
    auto text = client.readType(OvraSimArchive::kFrame);
    ASSERT_TRUE(text);
    // Kind 3 is the text entry; its time is the gap's start at 20 s, and its text is read from
    // offset 68 with 30 passed as the length.
    EXPECT_EQ(3u, OvraTestLink::u32(text->payload, 52));
    EXPECT_EQ(OvraSimRecording::kBegin + 20000, OvraSimTime::fromWire(i64(text->payload, 16)));
    EXPECT_EQ(OvraSimRecording::kGapText, OvraTestLink::text(text->payload, 68, 30));
    auto alarm = client.readType(OvraSimArchive::kFrame);
    ASSERT_TRUE(alarm);
    EXPECT_EQ(OvraSimRecording::kBegin + 30000, OvraSimTime::fromWire(i64(alarm->payload, 16)));
    // The alarm segment after the gap starts at 30 s with a kind 1 frame.
    EXPECT_EQ(1u, OvraTestLink::u32(alarm->payload, 52));
}

TEST(OvraSimArchive, TheMapConnectionAnswersWithTheRecordingsMasks)
{
    OvraSimConfig config = quietConfig(2);
    config.archiveMask = 0x2;
    auto server = startServer(config);
    // Uses the main port, not the archive one.
    OvraTestLink client(server->port());
    ASSERT_TRUE(login(client, 0, 0xC0));
    client.send(15, Bytes{1});
    // 80 s in 8 slots of 10 s: before, the four segments, after.
    const int64_t begin = OvraSimRecording::kBegin - 10000;
    // The low part of the first word is the slot count, 8 here, which gives 10-second slots over
    // the 80 s starting at begin.
    client.send(OvraSimArchive::kMapRequest, concat({OvraTestLink::le32(0x80000008u),
                                                     le64(OvraSimTime::toWire(begin)),
                                                     le64(OvraSimTime::toWire(begin + 80000))}));
    auto reply = client.readType(OvraSimArchive::kMapReply);
    ASSERT_TRUE(reply);
    const Bytes& p = reply->payload;
    ASSERT_GE(p.size(), OvraSimArchive::kMapHeaderSize);
    // Reply header: begin at 0, end at 24, the three lists' word counts at 32, 36 and 40, their
    // byte total at 44, and the request's top bit back at 48.
    EXPECT_EQ(begin, OvraSimTime::fromWire(i64(p, 0)));
    EXPECT_EQ(begin + 80000, OvraSimTime::fromWire(i64(p, 24)));
    EXPECT_EQ(0x80000000u, OvraTestLink::u32(p, 48) & 0x80000000u);
    const uint32_t counts[3] = {OvraTestLink::u32(p, 32), OvraTestLink::u32(p, 36), OvraTestLink::u32(p, 40)};
    // The byte total must be four times the summed word counts, and the lists must fill the
    // payload right after the header.
    ASSERT_EQ(4 * (counts[0] + counts[1] + counts[2]), OvraTestLink::u32(p, 44));
    ASSERT_EQ(OvraSimArchive::kMapHeaderSize + OvraTestLink::u32(p, 44), p.size());
    size_t offset = OvraSimArchive::kMapHeaderSize;
    std::vector<int32_t> lists[3];
    for (int k = 0; k < 3; ++k) {
        // The lists are consecutive, each one after the words of the one before.
        lists[k] = expand(p, offset, counts[k]);
        offset += 4 * counts[k];
    }
    // One entry per slot, 8 in each list; the slots before and after the recording stay 0.
    EXPECT_EQ((std::vector<int32_t>{0, 2, 2, 0, 2, 0, 0, 0}), lists[0]);
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0, 2, 0, 0, 0}), lists[1]);
    EXPECT_EQ((std::vector<int32_t>{0, 0, 2, 0, 0, 0, 0, 0}), lists[2]);
}

TEST(OvraSimArchive, ARecentRecordingEndsWhenTheServerIsMadeAndItsRangeAndMapSaySo)
{
    OvraSimConfig config = quietConfig(2);
    config.recordingRecent = true;
    config.recordingMsecs = 240000;
    // Wall-clock readings that bracket the server's creation.
    const int64_t before = OvraSimTime::nowMsecs();
    auto server = startServer(config);
    const int64_t after = OvraSimTime::nowMsecs();
    const OvraSimRecording& recording = server->recording();
    // On the whole second at or before the moment the server was made.
    EXPECT_EQ(0, recording.end() % 1000);
    // The end is rounded down to a whole second, so it may fall before `before`, but not before
    // `before`'s own whole second: with before = 12345678, it is at least 12345000.
    EXPECT_GE(recording.end(), before - before % 1000);
    EXPECT_LE(recording.end(), after);
    // recordingMsecs sets the length, so begin is four minutes before end.
    EXPECT_EQ(recording.end() - 240000, recording.begin());

    OvraTestLink archive(server->port() + 1);
    ASSERT_TRUE(login(archive, 1));
    archive.send(OvraSimArchive::kStart, concat({OvraTestLink::le32(1), OvraTestLink::le32(0)}));
    archive.send(OvraSimArchive::kRefresh, OvraTestLink::le32(0));
    auto range = archive.readType(OvraSimArchive::kRange);
    ASSERT_TRUE(range);
    EXPECT_EQ(recording.begin(), OvraSimTime::fromWire(i64(range->payload, 4)));
    EXPECT_EQ(recording.end(), OvraSimTime::fromWire(i64(range->payload, 12)));

    // A minute before, the four minutes, a minute after: one slot each.
    OvraTestLink map(server->port());
    ASSERT_TRUE(login(map, 0, 0xC0));
    map.send(15, Bytes{1});
    const int64_t begin = recording.begin() - 60000;
    // Six 60-second slots, covering 360000 ms from begin.
    map.send(OvraSimArchive::kMapRequest, concat({OvraTestLink::le32(0x80000006u), le64(OvraSimTime::toWire(begin)),
                                                  le64(OvraSimTime::toWire(begin + 360000))}));
    auto reply = map.readType(OvraSimArchive::kMapReply);
    ASSERT_TRUE(reply);
    const Bytes& p = reply->payload;
    ASSERT_GE(p.size(), OvraSimArchive::kMapHeaderSize);
    const uint32_t counts[3] = {OvraTestLink::u32(p, 32), OvraTestLink::u32(p, 36), OvraTestLink::u32(p, 40)};
    ASSERT_EQ(OvraSimArchive::kMapHeaderSize + 4 * (counts[0] + counts[1] + counts[2]), p.size());
    size_t offset = OvraSimArchive::kMapHeaderSize;
    std::vector<int32_t> lists[3];
    for (int k = 0; k < 3; ++k) {
        lists[k] = expand(p, offset, counts[k]);
        offset += 4 * counts[k];
    }
    // The same pattern as the 8-slot map of the fixed recording, with 3 where that map had 2.
    EXPECT_EQ((std::vector<int32_t>{0, 3, 3, 0, 3, 0}), lists[0]);
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0, 3, 0}), lists[1]);
    EXPECT_EQ((std::vector<int32_t>{0, 0, 3, 0, 0, 0}), lists[2]);
}
