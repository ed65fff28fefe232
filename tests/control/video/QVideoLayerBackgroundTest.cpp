/*
 * Tests QVideoLayerBackground's status banner. The first test feeds statusText raw UTF-16 written
 * into frames from the real core's allocator, then one of the allocator's own text frames. The
 * second test uses a QVideoRedraw on the display's clock to show that painting with a text frame
 * asks for another redraw every time, and stops asking once a video frame arrives.
 */
#include "IfApp.h"
#include "IfFrame.h"
#include "IfFrameAllocator.h"
#include "IfFrameMeta.h"
#include "LoadedCore.h"
#include "QIfPtr.h"
#include "QVideoLayerBackground.h"
#include "QVideoRedraw.h"
#include "TestKov.h"
#include "TestRenderer.h"
#include "TestVideoChannel.h"
#include "TestVideoDisplay.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

TEST(VideoLayerBackground, StatusTextEndsAtItsZeroOrAtTheFramesSize)
{
    using namespace std::string_literals;
    LoadedCore core;
    ASSERT_TRUE(core.load());
    IfFrameAllocator* allocator = core.app()->frameAllocator();
    struct Case
    {
        const char* name;
        std::u16string units; // written as they stand, no zero added
        int size;             // the frame's size in bytes
        QString text;
    };
    // "Device not connected\0junk" is 25 units, or 50 bytes. A size of 52 reaches one unit into
    // the x padding, but the zero at unit 20 ends the text first. A size of 7 holds 3.5 units of
    // "Lost", so only "Los" is read.
    const Case cases[] = {
        {"terminated", u"Device not connected\0junk"s, 52, "Device not connected"},
        {"no terminator: the size ends it", u"Lost", 8, "Lost"},
        {"an odd size drops the half unit", u"Lost", 7, "Los"},
        {"empty", u"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IfFrame* out = nullptr;
        // Each frame is 64 bytes, room for the longest case.
        ASSERT_TRUE(allocator->alloc(64, &out));
        QIfPtr<IfFrame> frame;
        frame.adopt(out);
        // What lies behind the size must never be read.
        std::memset(frame->data(), 'x', size_t(frame->capacity()));
        // The units are copied with no terminator, and the x bytes behind them stand for whatever
        // lies past the frame's size.
        std::memcpy(frame->data(), c.units.data(), c.units.size() * sizeof(char16_t));
        frame->setSize(c.size);
        EXPECT_EQ(c.text, QVideoLayerBackground::statusText(frame.get()));
    }
    // A null frame reads as an empty string.
    EXPECT_EQ(QString(), QVideoLayerBackground::statusText(nullptr));
    // The allocator's own text frames read back whole.
    IfFrame* out = nullptr;
    ASSERT_TRUE(allocator->allocText(&out, QStringLiteral("Device not connected")));
    QIfPtr<IfFrame> text;
    text.adopt(out);
    EXPECT_EQ(QStringLiteral("Device not connected"), QVideoLayerBackground::statusText(text.get()));
}

// A status banner moves at every refresh: the display keeps drawing while
// one shows, and stops once the camera shows video again.
TEST(VideoLayerBackground, AMovingStatusBannerKeepsTheDisplayDrawingUntilTheVideoComes)
{
    LoadedCore core;
    ASSERT_TRUE(core.load());
    IfFrameAllocator* allocator = core.app()->frameAllocator();
    TestKov kov;
    TestRenderer renderer;
    TestVideoDisplay display;
    display.rendererPtr = &renderer;
    QIfPtr<TestVideoChannel> camera(new TestVideoChannel);
    TestVideoDisplay::Item item;
    item.rect = QRect(0, 0, 320, 240);
    item.channel = camera.get();
    display.items << item;
    QVideoLayerBackground layer(&kov, nullptr, &display);
    layer.initialize(nullptr);
    layer.rebuild();
    QVideoRedraw redraw(display.animationClock());
    // The first take discards any redraw already asked for, so the second reports only what this
    // paint asked for.
    const auto paintAsks = [&] {
        redraw.take(display.ticks);
        layer.paint();
        return redraw.take(display.ticks);
    };
    EXPECT_FALSE(paintAsks()) << "no banner";

    IfFrame* out = nullptr;
    ASSERT_TRUE(allocator->allocText(&out, QStringLiteral("Device not connected")));
    QIfPtr<IfFrame> text;
    text.adopt(out);
    layer.frameReceived(0, text.get());
    // Two paints in a row both ask again: the moving banner needs a fresh redraw at every refresh.
    EXPECT_TRUE(paintAsks());
    EXPECT_TRUE(paintAsks());

    ASSERT_TRUE(allocator->alloc(16, &out));
    QIfPtr<IfFrame> picture;
    picture.adopt(out);
    // A YUV 4:2:0 format makes this a video frame rather than a text frame, which ends the banner.
    picture->meta()->setFormat(IfFrameMeta::FormatYuv420);
    layer.frameReceived(0, picture.get());
    EXPECT_FALSE(paintAsks());
}
