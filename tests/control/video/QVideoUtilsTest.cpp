/*
 * Tests QVideoUtils, which scales the zoomed part of a frame to fit a texture and uploads it as
 * YUV or RGB. The source frames are colour bars from a core that is shared by the whole suite.
 * Zoom rectangles use a scale of 0 to 10000 over the frame. kWhole is all of it and kMiddle is the
 * middle half of each side, so the 1920x1080 bars zoom to 960x540. The upload tests also check
 * that the scaled copies go back to the allocator.
 */
#include "QVideoUtils.h"

#include "IfApp.h"
#include "IfFrame.h"
#include "IfFrameAllocator.h"
#include "IfFrameMeta.h"
#include "QIfPtr.h"
#include "TestColourBars.h"
#include "TestCoreApp.h"
#include "TestRgbTexture.h"
#include "TestYuvTexture.h"

#include <QRect>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QRect kWhole(0, 0, 10000, 10000);
const QRect kMiddle(2500, 2500, 5000, 5000);

// Frames come from the real core's allocator, as the display's do.
class QVideoUtilsTest : public ::testing::Test
{
protected:
    // One core is made for the whole suite. SetUp fails each test with the core's error text when
    // it has no app.
    static void SetUpTestSuite() { s_core = new TestCoreApp(); }
    static void TearDownTestSuite()
    {
        delete s_core;
        s_core = nullptr;
    }

    void SetUp() override { ASSERT_NE(nullptr, s_core->app()) << s_core->error().toStdString(); }

    IfFrameAllocator* allocator() { return s_core->app()->frameAllocator(); }

    QIfPtr<IfFrame> bars(int width, int height)
    {
        QIfPtr<IfFrame> frame;
        // adopt takes over the reference the bars frame comes with, so the frame goes back to the
        // allocator when the last pointer to it is gone.
        frame.adopt(TestColourBars::frame(allocator(), width, height));
        return frame;
    }

    static TestCoreApp* s_core;
};

TestCoreApp* QVideoUtilsTest::s_core = nullptr;

} // namespace

TEST_F(QVideoUtilsTest, TargetIsTheZoomedPartsSizeEvenAndWithinTheTexture)
{
    struct Case
    {
        QSize frame;
        QRect zoom;
        QSize texture;
        QSize target;
    };
    // Each target is the smaller of the zoomed part and the texture, rounded down to even. For
    // example, 721x577 gives 720x576, and a 641x361 texture caps 1920x1080 at 640x360. A 3x3 frame
    // and a 1x1 zoom both end at 2x2.
    const Case cases[] = {
        {{1920, 1080}, kWhole, {640, 360}, {640, 360}},
        // Never above the zoomed part's own resolution.
        {{1920, 1080}, kMiddle, {1024, 1024}, {960, 540}},
        {{3, 3}, kWhole, {640, 360}, {2, 2}},
        // Odd sides round down to even, the texture's too.
        {{721, 577}, kWhole, {1024, 1024}, {720, 576}},
        {{1920, 1080}, kWhole, {641, 361}, {640, 360}},
        {{1920, 1080}, QRect(0, 0, 1, 1), {640, 360}, {2, 2}},
    };
    for (const Case& c : cases) {
        QIfPtr<IfFrame> frame = bars(c.frame.width(), c.frame.height());
        ASSERT_TRUE(frame);
        TestRgbTexture texture(c.texture);
        EXPECT_EQ(c.target, QVideoUtils::targetSize(frame.get(), c.zoom, &texture))
            << c.frame.width() << "x" << c.frame.height() << " into " << c.texture.width() << "x" << c.texture.height();
    }
}

// Every refusal here returns false and leaves the texture without uploads. That covers a null
// frame, a text frame, a null texture and an empty zoom.
TEST_F(QVideoUtilsTest, RefusesWhatIsNoPictureAndLeavesTheTextureAlone)
{
    QVideoUtils utils(allocator());
    TestRgbTexture rgb({64, 64});
    TestYuvTexture yuv({64, 64});
    EXPECT_FALSE(utils.uploadRgb(nullptr, kWhole, &rgb));
    EXPECT_FALSE(utils.uploadYuv(nullptr, kWhole, &yuv));

    IfFrame* text = nullptr;
    ASSERT_TRUE(allocator()->allocText(&text, QStringLiteral("Device not connected")));
    QIfPtr<IfFrame> textFrame;
    textFrame.adopt(text);
    EXPECT_FALSE(utils.uploadRgb(text, kWhole, &rgb));
    EXPECT_FALSE(utils.uploadYuv(text, kWhole, &yuv));
    EXPECT_TRUE(rgb.raw.isEmpty());
    EXPECT_TRUE(yuv.uploads.isEmpty());

    QIfPtr<IfFrame> frame = bars(64, 64);
    EXPECT_FALSE(utils.uploadRgb(frame.get(), kWhole, nullptr));
    EXPECT_FALSE(utils.uploadYuv(frame.get(), kWhole, nullptr));
    // Nothing left of the zoom rectangle.
    EXPECT_FALSE(utils.uploadYuv(frame.get(), QRect(10000, 0, 0, 10000), &yuv));
    EXPECT_TRUE(yuv.uploads.isEmpty());
}

TEST_F(QVideoUtilsTest, UploadsTheZoomedPictureAndReleasesItsCopy)
{
    QVideoUtils utils(allocator());
    QIfPtr<IfFrame> frame = bars(1920, 1080);
    // The count is taken after the source frame exists, so any scaled copies that stay held would
    // show as a difference at the end.
    const int inUse = allocator()->framesInUse();

    TestYuvTexture yuv({640, 360});
    ASSERT_TRUE(utils.uploadYuv(frame.get(), kWhole, &yuv));
    ASSERT_EQ(1, yuv.uploads.size());
    EXPECT_EQ(QSize(640, 360), yuv.uploads.at(0).size);
    // The first bar is the 75% white: luma 16 + 219 * 0.749.
    EXPECT_NEAR(180, yuv.uploads.at(0).firstLuma, 1);

    TestRgbTexture rgb({640, 360});
    ASSERT_TRUE(utils.uploadRgb(frame.get(), kMiddle, &rgb));
    EXPECT_EQ(QSize(640, 360), rgb.imageSize());
    // Four bytes a pixel with no padding: 640 pixels make 2560 bytes a line.
    EXPECT_EQ(640 * 4, rgb.rawBytesPerLine);
    // The middle half shows bars 2 to 5, 160 pixels each, bytes red, green,
    // blue, alpha.
    for (int i = 0; i < 4; ++i) {
        const QColor expected = TestColourBars::colour(2 + i);
        const QColor actual = rgb.rawPixel(80 + 160 * i, 180);
        EXPECT_NEAR(expected.red(), actual.red(), 3) << "bar " << 2 + i;
        EXPECT_NEAR(expected.green(), actual.green(), 3) << "bar " << 2 + i;
        EXPECT_NEAR(expected.blue(), actual.blue(), 3) << "bar " << 2 + i;
        EXPECT_EQ(255, actual.alpha());
    }
    // The scaled copies went back to the allocator; the source is untouched.
    EXPECT_EQ(inUse, allocator()->framesInUse());
    EXPECT_EQ(1920, frame->meta()->width());
}
