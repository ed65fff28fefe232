/*
 * End-to-end video tests against one server, started for the whole suite with three cameras at 160
 * x 128 and 25 frames per second. Each test logs a fresh main link in, sets the camera mask, one
 * bit per camera, and reads video records. parse takes each record apart apart from the server's
 * code, and the wire time is turned back into UTC with the C library to compare it with the clock.
 * OvraTestDecoder decodes the bitstreams so the pictures can be checked against OvraSimPicture's
 * colours and marker geometry.
 */
#include "OvraSimTesting.h"

#include "OvraSimClip.h"
#include "OvraSimPicture.h"
#include "OvraTestDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>

extern "C" {
#include <libavutil/log.h>
}

using namespace ovrasimtest;
using ovrasim::OvraSimConfig;
using ovrasim::OvraSimPicture;

namespace {

// Record types: 13 sets the camera mask, and 14 carries one video frame.
constexpr uint32_t kCameraMask = 13;
constexpr uint32_t kVideoFrame = 14;
constexpr int kWidth = 160;
constexpr int kHeight = 128;
constexpr int kFrameRate = 25;

// One received record 14, taken apart by the test's own reading of the layout.
struct WireFrame
{
    int64_t time = 0;
    int channel = 0;
    uint16_t flags = 0;
    uint32_t codecWord = 0;
    std::vector<uint8_t> bitstream;
};

// The layout is an 8-byte little-endian time at 0, the channel at 14, the flags at 15, a length at
// 17, the codec word at 21 and the bitstream from 29. A payload under 29 bytes records a failure
// and returns an all-zero frame.
WireFrame parse(const OvraTestLink::Frame& frame)
{
    const auto& p = frame.payload;
    WireFrame f;
    EXPECT_GE(p.size(), 29u);
    if (p.size() < 29)
        return f;
    f.time = int64_t(uint64_t(OvraTestLink::u32(p, 0)) | uint64_t(OvraTestLink::u32(p, 4)) << 32);
    f.channel = p[14];
    f.flags = OvraTestLink::u16(p, 15);
    const uint32_t length = OvraTestLink::u32(p, 17);
    // The length covers everything from offset 21 on, including the codec word and the four bytes
    // after it.
    EXPECT_EQ(p.size(), 21u + length);
    f.codecWord = OvraTestLink::u32(p, 21);
    f.bitstream.assign(p.begin() + 29, p.end());
    return f;
}

// The local offset from UTC, computed apart from the server's own conversion.
int64_t localOffsetSeconds(time_t t)
{
    // timegm reads the local broken-down time as if it were UTC, so its difference to t is the
    // zone's offset at t, for example 3600 in Berlin in winter.
    struct tm local = {};
    localtime_r(&t, &local);
    return int64_t(timegm(&local)) - int64_t(t);
}

int64_t wireTimeToUtcMsecs(int64_t ticks)
{
    // Ticks become milliseconds since 1601 and then local milliseconds since 1970.
    const int64_t localMsecs = ticks / 10000 - 11644473600000LL;
    return localMsecs - localOffsetSeconds(time_t(localMsecs / 1000)) * 1000;
}

int64_t nowUtcMsecs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool near(int actual, int expected, int tolerance)
{
    // Decoded samples are compared with a tolerance because the codecs are lossy.
    return std::abs(actual - expected) <= tolerance;
}

class OvraSimVideo : public ::testing::Test
{
protected:
    // Runs once before the suite's tests. Every test shares this server and its clips, and each
    // opens its own link. av_log_set_level keeps libavcodec's warnings out of the output.
    static void SetUpTestSuite()
    {
        av_log_set_level(AV_LOG_ERROR);
        OvraSimConfig config = OvraSimConfig::standard(0, 0);
        // The expected codecs 1, 5, 1 in the first test follow this list.
        config.cameras = {{"Mpeg4", 0, 1}, {"H264", 0, 5}, {"Mpeg4 again", 0, 1}};
        config.width = kWidth;
        config.height = kHeight;
        config.frameRate = kFrameRate;
        // A key frame every 10 frames of a 30-frame clip, so frames 0, 10 and 20 are key.
        config.keyInterval = 10;
        config.clipFrames = 30;
        s_server = new ovrasim::OvraSimServer(config);
        s_server->start();
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    // A logged-in main link.
    std::unique_ptr<OvraTestLink> mainLink()
    {
        auto link = std::make_unique<OvraTestLink>(s_server->port());
        auto reply = login(*link, 0);
        // A failed login is recorded but the link is still returned, so the test goes on and fails
        // at its reads.
        EXPECT_TRUE(reply);
        return link;
    }

    static ovrasim::OvraSimServer* s_server;
};

ovrasim::OvraSimServer* OvraSimVideo::s_server = nullptr;

} // namespace

TEST_F(OvraSimVideo, FramesCarryEachCameraClipAndDecodeToItsPicture)
{
    auto link = mainLink();
    // Mask 0x7 selects cameras 0, 1 and 2.
    link->send(kCameraMask, OvraTestLink::le32(0x7));
    constexpr int kFrames = 12;
    std::map<int, std::vector<WireFrame>> frames;
    // Frames of the three cameras interleave, so reading goes on until the slowest camera has
    // kFrames.
    auto enough = [&] {
        for (int c = 0; c < 3; ++c) {
            if (frames[c].size() < size_t(kFrames))
                return false;
        }
        return true;
    };
    while (!enough()) {
        auto frame = link->readType(kVideoFrame);
        ASSERT_TRUE(frame);
        const WireFrame f = parse(*frame);
        ASSERT_LT(f.channel, 3);
        frames[f.channel].push_back(f);
    }

    const int codecs[] = {1, 5, 1};
    for (int camera = 0; camera < 3; ++camera) {
        SCOPED_TRACE("camera " + std::to_string(camera));
        const ovrasim::OvraSimClip* clip = s_server->clip(camera);
        ASSERT_NE(nullptr, clip);
        OvraTestDecoder decoder(codecs[camera]);
        ASSERT_TRUE(decoder.isOpen());
        for (int i = 0; i < kFrames; ++i) {
            const WireFrame& f = frames[camera][size_t(i)];
            // Codec word: check byte, codec, height and width in units of 16.
            const uint8_t b0 = uint8_t(f.codecWord), b1 = uint8_t(f.codecWord >> 8),
                          b2 = uint8_t(f.codecWord >> 16), b3 = uint8_t(f.codecWord >> 24);
            // The check byte must equal the wrapped sum of the other three.
            EXPECT_EQ(uint8_t(b1 + b2 + b3), b0);
            EXPECT_EQ(codecs[camera], b1);
            // 128 / 16 = 8 rows and 160 / 16 = 10 columns of blocks.
            EXPECT_EQ(kHeight / 16, b2);
            EXPECT_EQ(kWidth / 16, b3);
            // A camera starts at its clip's key frame and follows the clip.
            const bool key = i % 10 == 0;
            EXPECT_EQ(key ? 0x0001 : 0x0002, f.flags) << i;
            EXPECT_EQ(clip->packets[size_t(i)].key, key) << i;
            EXPECT_EQ(clip->packets[size_t(i)].data, f.bitstream) << i;
            // The frame time, converted to UTC, must lie within a minute of now.
            EXPECT_LT(std::abs(wireTimeToUtcMsecs(f.time) - nowUtcMsecs()), 60000) << i;
            // The index doubles as the timestamp, so pictures() is keyed by frame number.
            EXPECT_TRUE(decoder.feed(f.bitstream, i)) << i;
        }
        // Releases pictures the decoder still holds after the last frame.
        decoder.flush();

        const ovrasim::OvraSimColour back = OvraSimPicture::background(camera);
        for (int i : {0, kFrames - 1}) {
            SCOPED_TRACE("frame " + std::to_string(i));
            auto it = decoder.pictures().find(i);
            ASSERT_NE(decoder.pictures().end(), it);
            const OvraTestPicture& picture = it->second;
            ASSERT_EQ(kWidth, picture.width);
            ASSERT_EQ(kHeight, picture.height);
            // Between the marker's band and the caption the picture is the
            // camera's colour.
            const int band = OvraSimPicture::bandHeight(kWidth, kHeight);
            const int caption = OvraSimPicture::captionTop(kWidth, kHeight);
            // The rows sampled lie 8 below the marker band, at mid-height and 4 above the caption,
            // so neither the marker nor the caption is hit; 8 absorbs coding loss.
            for (int y : {band + 8, kHeight / 2, caption - 4}) {
                for (int x : {4, kWidth / 2, kWidth - 4}) {
                    EXPECT_TRUE(near(picture.lumaAt(x, y), back.y, 8)) << x << "," << y << " " << int(picture.lumaAt(x, y));
                    EXPECT_TRUE(near(picture.uAt(x, y), back.u, 8)) << x << "," << y;
                    EXPECT_TRUE(near(picture.vAt(x, y), back.v, 8)) << x << "," << y;
                }
            }
            // The marker stands where the picture function says.
            const ovrasim::OvraSimRect r = OvraSimPicture::markerRect(i, kWidth, kHeight);
            // The marker is bright: luma above 200 at its centre.
            EXPECT_GT(picture.lumaAt(r.x + r.width / 2, r.y + r.height / 2), 200);
        }
        // ... and it moved.
        const ovrasim::OvraSimRect first = OvraSimPicture::markerRect(0, kWidth, kHeight);
        const ovrasim::OvraSimRect last = OvraSimPicture::markerRect(kFrames - 1, kWidth, kHeight);
        // Between frames 0 and 11 the marker moved by at least its own width, so its old centre
        // must show the background at frame 11.
        ASSERT_GE(last.x, first.x + first.width);
        const OvraTestPicture& lastPicture = decoder.pictures().at(kFrames - 1);
        EXPECT_TRUE(near(lastPicture.lumaAt(first.x + first.width / 2, first.height / 2), back.y, 8));
    }
}

TEST_F(OvraSimVideo, FramesFollowTheConfiguredRate)
{
    auto link = mainLink();
    // Mask 0x2 selects camera 1 only.
    link->send(kCameraMask, OvraTestLink::le32(0x2));
    // 51 frames span 50 periods, which is 2000 ms at 25 frames per second.
    constexpr int kFrames = 2 * kFrameRate + 1;
    std::vector<int64_t> times;
    while (times.size() < size_t(kFrames)) {
        auto frame = link->readType(kVideoFrame);
        ASSERT_TRUE(frame);
        const WireFrame f = parse(*frame);
        ASSERT_EQ(1, f.channel);
        times.push_back(wireTimeToUtcMsecs(f.time));
    }
    ASSERT_TRUE(std::is_sorted(times.begin(), times.end()));
    // Two seconds of frames; the clock never runs ahead, and a busy machine
    // may only slow it down.
    const int64_t span = times.back() - times.front();
    // 1800 leaves 10 percent for jitter in the timestamps.
    EXPECT_GE(span, 1800);
    EXPECT_LE(span, 6000);
}

TEST_F(OvraSimVideo, TheLastCameraMaskDecides)
{
    auto link = mainLink();
    link->send(kCameraMask, OvraTestLink::le32(0x1));
    auto frame = link->readType(kVideoFrame);
    ASSERT_TRUE(frame);
    EXPECT_EQ(0, parse(*frame).channel);

    // After the switch to camera 2 nothing of camera 0 follows its first frame,
    // and camera 2 starts at its key frame.
    link->send(kCameraMask, OvraTestLink::le32(0x4));
    WireFrame f;
    // Frames of camera 0 sent before the new mask took effect are skipped.
    do {
        frame = link->readType(kVideoFrame);
        ASSERT_TRUE(frame);
        f = parse(*frame);
    } while (f.channel == 0);
    EXPECT_EQ(2, f.channel);
    // The first frame after the switch is the key frame, packet 0 of camera 2's clip.
    EXPECT_EQ(0x0001, f.flags);
    EXPECT_EQ(s_server->clip(2)->packets[0].data, f.bitstream);
    for (int i = 0; i < 5; ++i) {
        frame = link->readType(kVideoFrame);
        ASSERT_TRUE(frame);
        EXPECT_EQ(2, parse(*frame).channel);
    }

    // Mask 0 stops the video: the answer to a later request is the last thing
    // of it, and nothing comes after it within many frame periods.
    link->send(kCameraMask, OvraTestLink::le32(0));
    // A request (type 5) whose answer has type 7; the test takes that answer as the point after
    // which no video may follow.
    link->send(5, OvraTestLink::bytes2(4, 0));
    ASSERT_TRUE(link->readType(7));
    // 400 ms is 10 frame periods at 25 frames per second.
    EXPECT_FALSE(link->read(400ms));
}

TEST_F(OvraSimVideo, ALinkThatIsNotLoggedInGetsNoVideo)
{
    OvraTestLink link(s_server->port());
    // This mask is sent before any login.
    link.send(kCameraMask, OvraTestLink::le32(0x7));
    link.send(kLogin, OvraTestLink::loginRecord("operator", "secret", kMainFlags));
    auto reply = link.read();
    ASSERT_TRUE(reply);
    EXPECT_EQ(kLoginReply, reply->type);
    // The mask sent before the login was not taken.
    EXPECT_FALSE(link.read(400ms));
}
