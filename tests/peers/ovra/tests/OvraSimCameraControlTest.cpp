/*
 * Checks, through raw TCP clients, the audio records the events connection gets after an audio
 * request: their block table, their 16-bit ramp samples, and how the ramp carries on between
 * packets. It also checks that quality and codec records on the main connection end up in the
 * server's per-camera settings. A PTZ record on the events connection is only logged, and is
 * decoded back from the log.
 */
#include "OvraSimAudio.h"
#include "OvraSimPtzRecord.h"
#include "OvraSimTesting.h"

#include <cstring>

using namespace ovrasimtest;

namespace {

// Record types used by these tests.
constexpr uint32_t kPtz = 24;
constexpr uint32_t kQuality = 25;
constexpr uint32_t kAudio = 37;
constexpr uint32_t kAudioRequest = 39;
constexpr uint32_t kCodec = 42;

// Concatenates the values as little-endian 32-bit words.
OvraTestLink::Bytes le32s(std::initializer_list<uint32_t> values)
{
    OvraTestLink::Bytes bytes;
    for (uint32_t value : values) {
        const OvraTestLink::Bytes word = OvraTestLink::le32(value);
        bytes.insert(bytes.end(), word.begin(), word.end());
    }
    return bytes;
}

} // namespace

// Block i of the audio record carries channel i: a client that asked for
// channel 1 (and for channel 5, which the server lacks) gets two blocks, the
// first one empty.
TEST(OvraSimCameraControl, AskedAudioChannelsArriveInTheirBlocks)
{
    auto server = startServer(quietConfig(1, 2));
    OvraTestLink events(server->port() + 1);
    ASSERT_TRUE(login(events, 1));
    // Mask 0x22 asks for channels 1 and 5; the reply's mask at table+8 keeps only bit 1.
    events.send(kAudioRequest, le32s({(1u << 1) | (1u << 5), 0, 0}));
    const auto first = events.readType(kAudio);
    const auto second = events.readType(kAudio);
    ASSERT_TRUE(first && second);
    for (const auto* frame : {&*first, &*second}) {
        const auto& p = frame->payload;
        // One block is a 4-byte prefix plus 800 16-bit samples, 1604 bytes, so the payload is 1888
        // bytes.
        const size_t block = 4 + 2 * 800;
        ASSERT_EQ(284 + block, p.size());
        // The first word counts the bytes after the first 12.
        EXPECT_EQ(p.size() - 12, OvraTestLink::u32(p, 0));
        const size_t table = 12;
        EXPECT_EQ(1u << 1, OvraTestLink::u32(p, table + 8));
        EXPECT_EQ(2u, OvraTestLink::u16(p, table + 12));
        EXPECT_EQ(0u, OvraTestLink::u16(p, table + 14));
        EXPECT_EQ(8000u, OvraTestLink::u16(p, table + 14 + 2));
        EXPECT_EQ(800u, OvraTestLink::u16(p, table + 78 + 2));
        EXPECT_EQ(0u, OvraTestLink::u16(p, table + 142));
        EXPECT_EQ(block, OvraTestLink::u16(p, table + 142 + 2));
        EXPECT_EQ(1u, OvraTestLink::u16(p, table + 206 + 2));
        for (size_t n = 0; n < 800; n += 97) {
            int16_t sample;
            std::memcpy(&sample, &p[284 + 4 + 2 * n], 2);
            // Each sample lies in 1024 to 2047, so shifting it right by 10 gives 1.
            EXPECT_EQ(1, sample >> 10) << n;
        }
    }
    // The ramp goes on from one packet to the next.
    const uint32_t a = OvraTestLink::u16(first->payload, 288) & 1023u;
    const uint32_t b = OvraTestLink::u16(second->payload, 288) & 1023u;
    // The low 10 bits advance by 800 per packet: a = 300 gives b = 1100 & 1023 = 76.
    EXPECT_EQ((a + 800) & 1023u, b);
}

TEST(OvraSimCameraControl, CameraSettingsAreKeptAndPtzIsLogged)
{
    auto server = startServer(quietConfig(2, 1));
    OvraTestLink main(server->port());
    OvraTestLink events(server->port() + 1);
    ASSERT_TRUE(login(main, 0));
    ASSERT_TRUE(login(events, 1));
    // Camera 1: key quality 60, delta quality 50, frame rate 12.
    main.send(kQuality, le32s({1, 60, 50, 12}));
    main.send(kCodec, le32s({1, 2, 0, 0}));
    OvraTestLink::Bytes ptz(52, 0);
    ptz[0] = 1;
    ptz[2] = 11;
    const double value = 3.0;
    // Byte 0 is the camera, byte 2 the command, and the first double argument starts at offset 4.
    std::memcpy(&ptz[4], &value, 8);
    events.send(kPtz, ptz);
    const auto entry = server->log().waitForRecord(1, kPtz, 10s);
    ASSERT_TRUE(entry.has_value());
    const auto decoded = ovrasim::OvraSimPtzRecord::fromEntry(*entry);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ("camera 1 command 11 (3, 0, 0, 0, 0, 0)", decoded->describe());
    // The codec record was sent after the quality record on the same connection, so once it is
    // logged both settings can be read.
    ASSERT_TRUE(server->log().waitForRecord(0, kCodec, 10s).has_value());
    const ovrasim::OvraSimCameraSettings settings = server->cameraSettings(1);
    EXPECT_TRUE(settings.qualitySet && settings.codecSet);
    EXPECT_EQ(60, settings.keyQuality);
    EXPECT_EQ(50, settings.deltaQuality);
    EXPECT_EQ(12, settings.frameRate);
    EXPECT_EQ(2, settings.codec);
    // Camera 0 got no records and keeps its unset settings.
    EXPECT_FALSE(server->cameraSettings(0).qualitySet);
}
