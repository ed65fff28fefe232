/*
 * Unit tests for the simulator's parts that run without a server: the drawn picture and its
 * geometry, the codec word of video records, the wire time and its time-zone handling, the clip
 * encoder's bit rate, and the parsing of the command line and of options files. Each test calls
 * the static functions directly and checks their results against numbers worked out by hand.
 * ZoneGuard switches the process time zone for the wire time test and restores the old setting
 * when it goes out of scope.
 */
#include "OvraSimClipEncoder.h"
#include "OvraSimCommandLine.h"
#include "OvraSimPicture.h"
#include "OvraSimRecording.h"
#include "OvraSimRecords.h"
#include "OvraSimTime.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <unistd.h>

using namespace ovrasim;

namespace {

// Sets the process time zone for one test and restores it afterwards.
class ZoneGuard
{
public:
    // Construct it before any local-time call of the test. The zone holds until the guard is
    // destroyed, so a guard inside a loop body covers just one iteration.
    explicit ZoneGuard(const char* zone)
    {
        // The old value is copied into m_old before setenv, because setenv may invalidate the
        // storage that getenv pointed at.
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        setenv("TZ", zone, 1);
        // tzset makes the C library read TZ again; without it, localtime could keep using the
        // previous zone.
        tzset();
    }
    // Restores exactly what was there before: the saved value, or no TZ at all when none was set.
    ~ZoneGuard()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Whether TZ was set on entry; m_old means something only when this is true.
    bool m_had = false;
    std::string m_old;
};

} // namespace

TEST(OvraSimPicture, CamerasHaveDistinctColoursAndTheMarkerStaysInItsBand)
{
    // Every pair of the 32 camera indices is compared once, since b starts above a. Their colours
    // must differ by at least 25 in their most different channel.
    for (int a = 0; a < 32; ++a) {
        for (int b = a + 1; b < 32; ++b) {
            const OvraSimColour ca = OvraSimPicture::background(a);
            const OvraSimColour cb = OvraSimPicture::background(b);
            const int distance = std::max({std::abs(ca.y - cb.y), std::abs(ca.u - cb.u), std::abs(ca.v - cb.v)});
            EXPECT_GE(distance, 25) << a << " " << b;
        }
    }
    // The sizes run from small to full HD; 200 x 104 is a multiple of 8 but not of 16.
    const int sizes[][2] = {{64, 64}, {160, 128}, {352, 288}, {1920, 1080}, {200, 104}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        const int band = OvraSimPicture::bandHeight(w, h);
        EXPECT_EQ(0, band % 8);
        // Over 300 frames, the marker must stay inside the width, start at the top row and fit
        // within the band at every frame.
        for (int frame = 0; frame < 300; ++frame) {
            const OvraSimRect r = OvraSimPicture::markerRect(frame, w, h);
            EXPECT_GE(r.x, 0);
            EXPECT_LE(r.x + r.width, w);
            EXPECT_EQ(0, r.y);
            EXPECT_LE(r.height, band);
            // An even x keeps the marker's left edge on the 2 x 2 grid that 4:2:0 chroma samples
            // cover.
            EXPECT_EQ(0, r.x % 2);
        }
    }

    // A drawn frame: the marker inside its rectangle, the caption band's
    // light digits on their dark ground at the bottom, the background
    // everywhere else.
    const int w = 96, h = 64, camera = 13;
    // The planes are tightly packed 4:2:0: the luma stride is the width, and each chroma plane is
    // a quarter of the size with half the width as its stride, as render is told below.
    std::vector<uint8_t> y(size_t(w * h)), u(size_t(w * h / 4)), v(size_t(w * h / 4));
    OvraSimPicture::render(camera, 7, 25, w, h, y.data(), w, u.data(), w / 2, v.data(), w / 2);
    const OvraSimRect r = OvraSimPicture::markerRect(7, w, h);
    const int caption = OvraSimPicture::captionTop(w, h);
    EXPECT_EQ(caption, h - OvraSimPicture::bandHeight(w, h));
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const uint8_t luma = y[size_t(row * w + col)];
            // The chroma sample of a pixel lies at half its row and column; for example, pixel
            // (col 10, row 5) reads u[2 * 48 + 5].
            const uint8_t blue = u[size_t(row / 2 * w / 2 + col / 2)];
            if (row >= caption) {
                ASSERT_TRUE(luma == OvraSimPicture::caption().y || luma == OvraSimPicture::captionText().y)
                    << col << "," << row;
                // Both the caption's ground and its digits have chroma 128, so only luma varies in
                // the band.
                ASSERT_EQ(128, blue) << col << "," << row;
                continue;
            }
            // Above the caption, each pixel must be exactly the marker colour or the camera
            // background, with no blending at the marker's edges.
            const bool inMarker = col >= r.x && col < r.x + r.width && row >= r.y && row < r.y + r.height;
            const OvraSimColour c = inMarker ? OvraSimPicture::marker() : OvraSimPicture::background(camera);
            ASSERT_EQ(c.y, luma) << col << "," << row;
            ASSERT_EQ(c.u, blue) << col << "," << row;
        }
    }
}

TEST(OvraSimPicture, TheCaptionShowsTheCameraAndAClockThatMovesWithTheStreamTime)
{
    // Each case gives the seconds within the minute and the hundredths of frame / rate. Frame 1530
    // at 25 is 61.2 s, shown as 01.20 because the minutes drop. Frame 7 at 30 is 0.2333 s,
    // truncated to 00.23. A negative frame shows 00.00, and a rate of 0 shows frame 5 as 05.00.
    const struct
    {
        int frame;
        int rate;
        const char* clock;
    } clocks[] = {{0, 25, "00.00"}, {1, 25, "00.04"}, {49, 25, "01.96"}, {25 * 61 + 5, 25, "01.20"},
                  {7, 30, "00.23"}, {-3, 25, "00.00"}, {5, 0, "05.00"}};
    for (const auto& c : clocks)
        EXPECT_EQ(c.clock, OvraSimPicture::clockText(c.frame, c.rate)) << c.frame << " at " << c.rate;

    const int w = 352, h = 288;
    const int caption = OvraSimPicture::captionTop(w, h);
    // Renders a full frame and keeps only the luma rows from the caption's top to the bottom.
    const auto band = [&](int camera, int frame) {
        std::vector<uint8_t> y(size_t(w * h)), u(size_t(w * h / 4)), v(size_t(w * h / 4));
        OvraSimPicture::render(camera, frame, 25, w, h, y.data(), w, u.data(), w / 2, v.data(), w / 2);
        return std::vector<uint8_t>(y.begin() + caption * w, y.end());
    };
    // Counts caption pixels drawn in the text colour, that is, the lit area of the digits and the
    // bar.
    const auto white = [](const std::vector<uint8_t>& pixels) {
        return std::count(pixels.begin(), pixels.end(), OvraSimPicture::captionText().y);
    };
    // Digits and the second's bar are there, and both the clock and the
    // bar change from one frame to the next; the number tells cameras apart.
    EXPECT_GT(white(band(0, 0)), 200);
    // Frames 3 and 4 lie one period apart, 0.04 s at 25, so the hundredths shown differ.
    EXPECT_NE(band(0, 3), band(0, 4));
    // Frame 24 ends the first second at 25 frames per second, so its bar is longer than at frame
    // 0.
    EXPECT_LT(white(band(0, 0)), white(band(0, 24))) << "the bar grows through the second";
    // Same frame but a different camera, so the difference can come only from the camera number.
    EXPECT_NE(band(0, 3), band(1, 3));
}

TEST(OvraSimRecords, CodecWordCarriesCodecAndSize)
{
    struct Case
    {
        int codec, width, height;
        uint8_t b0, b1, b2, b3;
    };
    // Byte 0 is the sum of bytes 1 to 3 modulo 256, byte 1 the codec, byte 2 the height and byte 3
    // the width in blocks. For example, 352 x 288 gives 22 and 18 blocks of 16, and 1 + 18 + 22 =
    // 41 = 0x29. At 200 x 104, which is not a multiple of 16, the sizes count in 8s (25 and 13)
    // and the codec byte gains 0x80. 4080 x 2032 reaches 255 and 127, so the sum wraps.
    const Case cases[] = {
        {1, 352, 288, 0x29, 0x01, 18, 22}, // units of 16
        {5, 160, 128, 23, 0x05, 8, 10},
        {5, 200, 104, uint8_t(0x85 + 13 + 25), 0x85, 13, 25}, // units of 8
        {5, 4080, 2032, uint8_t(5 + 127 + 255), 0x05, 127, 255},
    };
    for (const Case& c : cases) {
        const uint32_t w = OvraSimRecords::codecWord(c.codec, c.width, c.height);
        EXPECT_EQ(c.b0, uint8_t(w)) << c.width;
        EXPECT_EQ(c.b1, uint8_t(w >> 8)) << c.width;
        EXPECT_EQ(c.b2, uint8_t(w >> 16)) << c.width;
        EXPECT_EQ(c.b3, uint8_t(w >> 24)) << c.width;
    }
}

TEST(OvraSimTime, WireTimeIsLocalTimeInTicksSince1601)
{
    // Ticks of 100 ns from 1601 to 1970: the 11644473600000 ms between the two epochs times 10000
    // ticks per millisecond.
    constexpr int64_t kEpochTicks = 11644473600000LL * 10000;
    struct Case
    {
        const char* zone;
        int64_t offsetMsecs;
    };
    const Case cases[] = {
        {"UTC", 0},
        {"Europe/Berlin", 3600 * 1000},
        {"America/New_York", -5 * 3600 * 1000},
        {"Asia/Kolkata", 19800 * 1000},
    };
    for (const Case& c : cases) {
        // The guard lives for one iteration, so each zone is set before its conversions and undone
        // before the next one.
        ZoneGuard zone(c.zone);
        // 1970-01-01 00:00 local time.
        EXPECT_EQ(kEpochTicks, OvraSimTime::toWire(-c.offsetMsecs)) << c.zone;
        // The reverse holds too: epoch ticks read as local midnight give a UTC instant shifted the
        // other way, for example -3600000 ms in Berlin.
        EXPECT_EQ(-c.offsetMsecs, OvraSimTime::fromWire(kEpochTicks)) << c.zone;
        // A summer instant round-trips (2021-07-01 12:00:00.250 UTC).
        const int64_t summer = 1625140800250LL;
        // A July instant lies in summer time in Berlin and New York, so this checks that both
        // directions agree on the summer offset.
        EXPECT_EQ(summer, OvraSimTime::fromWire(OvraSimTime::toWire(summer))) << c.zone;
    }
}

TEST(OvraSimClipEncoder, H264ClipsSpendTheirBitRate)
{
    // Two seconds of 25 frames come to about two seconds' worth of the rate:
    // the size's own (148148 bit/s at 320 x 240) or the one given.
    for (int bitRate : {0, 400000}) {
        const OvraSimClip clip = OvraSimClipEncoder::encode(0, CodecH264, 320, 240, 25, 50, 25, bitRate);
        size_t bytes = 0;
        for (const OvraSimPacket& packet : clip.packets)
            bytes += packet.data.size();
        // Bits of all packets divided by the two seconds the clip covers.
        const double rate = double(bytes) * 8 / 2;
        // A rate of 0 asks for the size's own rate: 4000000 * 320 * 240 / (1920 * 1080) = 148148.
        const double wanted = bitRate ? bitRate : 148148;
        EXPECT_GT(rate, 0.8 * wanted) << bitRate;
        EXPECT_LT(rate, 1.2 * wanted) << bitRate;
    }
}

TEST(OvraSimCommandLine, ReadsTheProgramOptions)
{
    auto parse = [](std::vector<std::string> args) { return OvraSimCommandLine::parse(args); };

    // Parsing no arguments must give the defaults and no error.
    const auto defaults = parse({});
    EXPECT_TRUE(defaults.error.empty());
    EXPECT_EQ(0, defaults.config.port);
    EXPECT_EQ(4u, defaults.config.cameras.size());
    EXPECT_EQ(CodecH264, defaults.config.cameras[0].codec);
    EXPECT_EQ(2u, defaults.config.inputs.size());
    EXPECT_FALSE(defaults.config.checkCredentials);
    // 4 Mbit/s at 1920 x 1080, in proportion to the area at other sizes.
    EXPECT_EQ(195555, defaults.config.resolvedBitRate()); // 4000000 * 352 * 288 / (1920 * 1080)
    // At 1920 x 1080 the area ratio is 1, so the full 4000000 applies.
    EXPECT_EQ(4000000, parse({"--width", "1920", "--height", "1080"}).config.resolvedBitRate());
    // 40 s on the first of January 2026 unless asked for the last minutes.
    EXPECT_FALSE(defaults.config.recordingRecent);
    EXPECT_EQ(OvraSimRecording::kBegin, defaults.config.recordingBegin);
    EXPECT_EQ(40000, defaults.config.recordingMsecs);
    // --record-last counts minutes, so 60 gives 3600000 ms; it also sets recordingRecent.
    const auto recent = parse({"--record-last", "60"});
    ASSERT_TRUE(recent.error.empty()) << recent.error;
    EXPECT_TRUE(recent.config.recordingRecent);
    EXPECT_EQ(3600000, recent.config.recordingMsecs);

    // The cameras end up as h264, mpeg4, h264 despite --codec mpeg4, because --codecs sets each
    // camera by name or by wire number (1 or 5).
    const auto full = parse({"--port", "40000", "--cameras", "3", "--codec", "mpeg4", "--codecs", "h264,1,5",
                             "--width", "640", "--height", "480", "--fps", "10", "--inputs", "0", "--outputs", "5",
                             "--audio", "1", "--name", "Lab", "--login-result", "2", "--event-login-result", "4",
                             "--login", "op", "--password", "pw", "--key-interval", "5", "--clip-frames", "20",
                             "--bitrate", "2500000", "--ptz", "0:1,2:2", "--verbose"});
    ASSERT_TRUE(full.error.empty()) << full.error;
    const OvraSimConfig& c = full.config;
    EXPECT_EQ(40000, c.port);
    ASSERT_EQ(3u, c.cameras.size());
    EXPECT_EQ(CodecH264, c.cameras[0].codec);
    EXPECT_EQ(CodecMpeg4, c.cameras[1].codec);
    EXPECT_EQ(CodecH264, c.cameras[2].codec);
    // Default names count from 1, so camera index 2 is "Camera 3".
    EXPECT_EQ("Camera 3", c.cameras[2].name);
    // --ptz "0:1,2:2" gives camera 0 kind 1 and camera 2 kind 2, seen as flags 0x01 and 0x04;
    // camera 1 gets none.
    EXPECT_EQ(0x01, c.cameras[0].flags);
    EXPECT_EQ(0x00, c.cameras[1].flags);
    EXPECT_EQ(0x04, c.cameras[2].flags);
    EXPECT_EQ(640, c.width);
    EXPECT_EQ(480, c.height);
    EXPECT_EQ(10, c.frameRate);
    // --inputs 0 is accepted and leaves no inputs, while --outputs 5 names them up to "Output 5".
    EXPECT_EQ(0u, c.inputs.size());
    EXPECT_EQ(5u, c.outputs.size());
    EXPECT_EQ("Output 5", c.outputs[4]);
    EXPECT_EQ(1u, c.audio.size());
    EXPECT_EQ("Lab", c.serverName);
    // --login-result fills slot 0 and --event-login-result fills slot 1. Giving --login turns on
    // checkCredentials.
    EXPECT_EQ(2, c.loginResult[0]);
    EXPECT_EQ(4, c.loginResult[1]);
    EXPECT_TRUE(c.checkCredentials);
    EXPECT_EQ("op", c.login);
    EXPECT_EQ("pw", c.password);
    EXPECT_EQ(5, c.keyInterval);
    EXPECT_EQ(20, c.clipFrames);
    EXPECT_EQ(2500000, c.resolvedBitRate());
    EXPECT_TRUE(full.verbose);

    EXPECT_TRUE(parse({"--help"}).help);
    // Each list must fail on its own; the error text itself is not checked here.
    const std::vector<std::vector<std::string>> bad = {
        {"--port"},                      // no value
        {"--port", "65535"},             // no room for link 1
        {"--cameras", "33"},
        {"--codec", "vp8"},
        {"--codec", "2"},                // no codec of the server
        {"--codec", "h265"},
        {"--codecs", "1,,5"},
        {"--width", "100"},              // no multiple of 8
        {"--fps", "0"},
        {"--fps", "12x"},
        {"--bitrate", "9999"},
        {"--bitrate", "4M"},
        {"--ptz", "0:3"},                // no such kind
        {"--ptz", "0"},
        {"--ptz", "0:1,"},
        {"--ptz", "4:1"},                // only cameras 0 to 3
        {"--record-last", "0"},
        {"--record-last", "10081"},      // more than a week
        {"--options", "/nonexistent/options"},
        {"--options"},
        {"--frobnicate", "1"},
        {"stray"},
    };
    // args[0] labels the failing case in the output.
    for (const auto& args : bad)
        EXPECT_FALSE(parse(args).error.empty()) << args[0];
}

TEST(OvraSimCommandLine, AnOptionsFileStandsInForItsWords)
{
    // mkstemp replaces the X's with a unique name and opens the file; std::remove deletes it at
    // the end.
    char path[] = "/tmp/ovrasim-options-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The text holds a comment line, a trailing comment that hides a second --fps, a blank line
    // and a tab-indented line.
    const std::string text = "# a comment line\n"
                             "--cameras 2   --fps 10 # the rest of the line is a comment --fps 20\n"
                             "\n"
                             "\t--record-last 5\n";
    ASSERT_EQ(ssize_t(text.size()), write(fd, text.data(), text.size()));
    close(fd);

    // In place of the file among the other arguments: later ones win.
    const auto read = OvraSimCommandLine::parse({"--width", "640", "--options", path, "--fps", "12"});
    // The file's words take the place of --options, so the later --fps 12 beats the file's 10. The
    // file's 2 cameras and 5 minutes (300000 ms) still apply, and the earlier --width 640 stays.
    ASSERT_TRUE(read.error.empty()) << read.error;
    EXPECT_EQ(2u, read.config.cameras.size());
    EXPECT_EQ(640, read.config.width);
    EXPECT_EQ(12, read.config.frameRate);
    EXPECT_TRUE(read.config.recordingRecent);
    EXPECT_EQ(300000, read.config.recordingMsecs);

    // A file that names another is refused, whatever it names.
    std::FILE* nested = std::fopen(path, "w");
    ASSERT_TRUE(nested);
    // The file is rewritten to name itself; the parse must refuse it with a "names another" error
    // instead of reading it again.
    std::fprintf(nested, "--options %s\n", path);
    std::fclose(nested);
    EXPECT_NE(std::string::npos, OvraSimCommandLine::parse({"--options", path}).error.find("names another"));
    std::remove(path);
}
