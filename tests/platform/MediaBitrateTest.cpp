/*
 * Tests QMediaBitrate, a meter fed with onData(bytes, msecs) and read with bitrate(msecs) and
 * fps(msecs) at a given time. The rates it returns cover only frames inside a window of
 * WindowMsecs, so they follow a change in pace and drop to zero once data stops. Each test passes
 * its own clock values; the last test instead checks the overloads that read QMediaBitrate::now().
 */
#include "QMediaBitrate.h"

#include <gtest/gtest.h>

TEST(MediaBitrate, MeasuresBytesAndFramesPerSecond)
{
    QMediaBitrate meter;
    const qint64 start = 1000000;
    EXPECT_EQ(0, meter.bitrate(start));
    EXPECT_EQ(0, meter.fps(start));
    meter.onData(4000, start);
    EXPECT_EQ(0, meter.bitrate(start)) << "one frame tells no rate";
    EXPECT_EQ(0, meter.fps(start));
    // 25 frames per second of 4000 bytes: 100000 bytes per second.
    for (int i = 1; i <= 100; ++i) {
        // Frames arrive 40 ms apart, so the rate is 1000 / 40 = 25 fps, and 25 × 4000 = 100000
        // bytes per second. The rates are checked from the second frame on.
        meter.onData(4000, start + i * 40);
        if (i >= 2) {
            ASSERT_EQ(25, meter.fps(start + i * 40)) << i;
            ASSERT_EQ(100000, meter.bitrate(start + i * 40)) << i;
        }
    }
}

TEST(MediaBitrate, FollowsAChangeWithinTheWindow)
{
    QMediaBitrate meter;
    qint64 now = 0;
    for (int i = 0; i < 50; ++i, now += 100)
        meter.onData(1000, now);
    EXPECT_EQ(10, meter.fps(now));
    EXPECT_EQ(10000, meter.bitrate(now));
    // 30 frames per second (33 and 34 ms apart) for more than the window.
    for (int i = 0; i < 90; ++i) {
        // The gaps 34, 33 and 33 add up to 100 ms for every 3 frames, which is 30 fps, and 30 ×
        // 3000 = 90000 bytes per second. The 200-byte tolerance allows for the uneven gaps.
        now += i % 3 == 0 ? 34 : 33;
        meter.onData(3000, now);
    }
    EXPECT_EQ(30, meter.fps(now));
    EXPECT_NEAR(90000, meter.bitrate(now), 200);
}

TEST(MediaBitrate, FallsToZeroWhenDataStops)
{
    QMediaBitrate meter;
    for (int i = 0; i < 10; ++i)
        meter.onData(500, 5000 + i * 1000);
    // One 500-byte frame arrives every 1000 ms, giving 1 fps and 500 bytes per second. At 14000 +
    // WindowMsecs the last frame, sent at 14000, is a whole window old.
    EXPECT_EQ(1, meter.fps(14000));
    EXPECT_EQ(500, meter.bitrate(14000));
    EXPECT_EQ(0, meter.fps(14000 + QMediaBitrate::WindowMsecs));
    EXPECT_EQ(0, meter.bitrate(14000 + QMediaBitrate::WindowMsecs));
}

TEST(MediaBitrate, UsesTheMonotonicClockByDefault)
{
    QMediaBitrate meter;
    // Three frames sit 250 ms apart and end at now. fps() and bitrate() without an argument read
    // the same clock, so the rates are 1000 / 250 = 4 fps and 4 × 100 = 400 bytes per second.
    const qint64 now = QMediaBitrate::now();
    meter.onData(100, now - 500);
    meter.onData(100, now - 250);
    meter.onData(100, now);
    EXPECT_EQ(4, meter.fps());
    EXPECT_EQ(400, meter.bitrate());
}
