/*
 * Checks that QFrameResizer scales and zooms three-plane video frames into new frames from the
 * same allocator, and refuses input it cannot read. makePicture builds each source from a value
 * per plane and pixel, and stamps time 777 and channel 9, which every scaled frame must carry
 * over. at and worst read pixels back through each plane's offset and stride. Every scale or zoom
 * hands its frame back through an out pointer, which the test adopts into a QIfPtr.
 */
#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfFrameRaw.h"
#include "QFrameResizer.h"
#include "QIfPtr.h"
#include "QMediaFrameAllocator.h"

#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using PixelFn = std::function<int(int plane, int x, int y)>;

// Returns an empty pointer if allocation fails. Planes 1 and 2 are filled over width/2 by
// height/2, rounded down, so a 33 by 33 picture gets 16 by 16 chroma values.
QIfPtr<IfFrame> makePicture(IfFrameAllocator& allocator, int width, int height, int border, const PixelFn& value)
{
    IfFrame* out = nullptr;
    if (!allocator.allocVideo(&out, width, height, border))
        return {};
    QIfPtr<IfFrame> frame;
    frame.adopt(out);
    for (int p = 0; p < 3; ++p) {
        const int w = p == 0 ? width : width / 2;
        const int h = p == 0 ? height : height / 2;
        unsigned char* base = frame->data() + frame->raw()->offset(p);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                base[y * frame->raw()->stride(p) + x] = static_cast<unsigned char>(value(p, x, y));
    }
    // Values a scaled frame must carry over unchanged, checked in
    // ScalesIntoAPackedFrameOfTheAskedSize.
    frame->meta()->setTime(777);
    frame->meta()->setChannel(9);
    return frame;
}

int at(IfFrame* frame, int plane, int x, int y)
{
    // The index is offset(plane) + y * stride + x, so border pixels and row padding are stepped
    // over rather than read.
    return frame->data()[frame->raw()->offset(plane) + y * frame->raw()->stride(plane) + x];
}

// The largest difference from `expected` over a plane's picture.
int worst(IfFrame* frame, int plane, int expected)
{
    // Chroma is checked over width/2 columns, rounded down: for a 101 wide output that is 50 of
    // its 51 chroma columns.
    const int w = plane == 0 ? frame->meta()->width() : frame->meta()->width() / 2;
    const int h = plane == 0 ? frame->meta()->height() : frame->meta()->height() / 2;
    int result = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            result = std::max(result, std::abs(at(frame, plane, x, y) - expected));
    return result;
}

} // namespace

TEST(FrameResizer, ScalesIntoAPackedFrameOfTheAskedSize)
{
    QMediaFrameAllocator allocator;
    QIfPtr<IfFrame> source = makePicture(allocator, 704, 576, 16, [](int p, int, int) {
        return p == 0 ? 100 : p == 1 ? 80 : 200;
    });
    QFrameResizer resizer;
    struct Case
    {
        int width, height, strideY, strideC;
    };
    // Expected strides are each plane's width rounded up to a multiple of 8, with chroma
    // (width+1)/2 wide. For example, 101 gives 104 and its 51 chroma columns give 56, and 17 gives
    // 24 and 9 gives 16. 296 needs no padding, while its 148 chroma columns become 152.
    for (const Case& c : {Case{296, 152, 296, 152}, Case{640, 360, 640, 320}, Case{101, 51, 104, 56}, Case{17, 9, 24, 16}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        IfFrame* out = nullptr;
        ASSERT_TRUE(resizer.scaleFrame(source.get(), &allocator, &out, c.width, c.height));
        QIfPtr<IfFrame> scaled;
        scaled.adopt(out);
        EXPECT_EQ(0, scaled->meta()->format());
        EXPECT_EQ(c.width, scaled->meta()->width());
        EXPECT_EQ(c.height, scaled->meta()->height());
        EXPECT_EQ(777, scaled->meta()->time());
        EXPECT_EQ(9, scaled->meta()->channel());
        EXPECT_EQ(c.strideY, scaled->raw()->stride(0));
        EXPECT_EQ(c.strideC, scaled->raw()->stride(1));
        EXPECT_EQ(c.strideC, scaled->raw()->stride(2));
        // Planes lie back to back, and each chroma plane has (height+1)/2 rows. For 101x51, plane
        // Y is 104*51=5304 and each chroma plane is 56*26=1456, so the offsets are 0, 5304 and
        // 6760 and the size is 8216.
        const int planeY = c.strideY * c.height;
        const int planeC = c.strideC * ((c.height + 1) / 2);
        EXPECT_EQ(0, scaled->raw()->offset(0));
        EXPECT_EQ(planeY, scaled->raw()->offset(1));
        EXPECT_EQ(planeY + planeC, scaled->raw()->offset(2));
        EXPECT_EQ(planeY + 2 * planeC, scaled->size());
        // Each source plane is uniform, so scaling should give the same value back. The tolerance
        // of 2 leaves room for rounding.
        EXPECT_LE(worst(scaled.get(), 0, 100), 2);
        EXPECT_LE(worst(scaled.get(), 1, 80), 2);
        EXPECT_LE(worst(scaled.get(), 2, 200), 2);
    }
}

TEST(FrameResizer, KeepsTheShapeOfThePicture)
{
    QMediaFrameAllocator allocator;
    // Dark left half, bright right half.
    QIfPtr<IfFrame> source = makePicture(allocator, 640, 480, 0, [](int p, int x, int) {
        const int half = p == 0 ? 320 : 160;
        return p == 0 ? (x < half ? 30 : 220) : 128;
    });
    QFrameResizer resizer;
    IfFrame* out = nullptr;
    ASSERT_TRUE(resizer.scaleFrame(source.get(), &allocator, &out, 160, 120));
    QIfPtr<IfFrame> scaled;
    scaled.adopt(out);
    // The scale is 4 on each axis. Output column 10 draws on source columns near 40 and column 150
    // on columns near 600, both far from the edge at 320. The rows include the first and the last.
    for (int y : {0, 60, 119}) {
        EXPECT_NEAR(30, at(scaled.get(), 0, 10, y), 2);
        EXPECT_NEAR(220, at(scaled.get(), 0, 150, y), 2);
    }
}

TEST(FrameResizer, ZoomsIntoAPartOfThePicture)
{
    QMediaFrameAllocator allocator;
    // Four quadrants of different brightness.
    QIfPtr<IfFrame> source = makePicture(allocator, 1920, 1080, 64, [](int p, int x, int y) {
        if (p != 0)
            return 128;
        return (x < 960 ? 40 : 90) + (y < 540 ? 0 : 100);
    });
    QFrameResizer resizer;
    struct Case
    {
        QRect zoom;
        int value;
    };
    // As these cases show, 10000 spans the picture on each axis, so 5000 splits at x 960 and y
    // 540. Each rectangle then covers a single quadrant, and its output stays uniform to within 1.
    for (const Case& c : {Case{QRect(0, 0, 5000, 5000), 40}, Case{QRect(5000, 0, 5000, 5000), 90},
                          Case{QRect(0, 5000, 5000, 5000), 140}, Case{QRect(6000, 6000, 4000, 4000), 190},
                          // Beyond the picture: limited to it.
                          Case{QRect(7500, 7500, 9000, 9000), 190}}) {
        SCOPED_TRACE(testing::Message() << c.zoom.x() << "," << c.zoom.y());
        IfFrame* out = nullptr;
        ASSERT_TRUE(resizer.zoomFrame(source.get(), &allocator, &out, 320, 180, c.zoom));
        QIfPtr<IfFrame> zoomed;
        zoomed.adopt(out);
        EXPECT_EQ(320, zoomed->meta()->width());
        EXPECT_EQ(180, zoomed->meta()->height());
        EXPECT_LE(worst(zoomed.get(), 0, c.value), 1);
    }
    // The whole picture keeps all four.
    IfFrame* out = nullptr;
    // 192x108 is a tenth of the source, so (10,10) lies in the top-left quadrant and (180,100) in
    // the bottom-right.
    ASSERT_TRUE(resizer.zoomFrame(source.get(), &allocator, &out, 192, 108, QRect(0, 0, 10000, 10000)));
    QIfPtr<IfFrame> whole;
    whole.adopt(out);
    EXPECT_NEAR(40, at(whole.get(), 0, 10, 10), 1);
    EXPECT_NEAR(190, at(whole.get(), 0, 180, 100), 1);
}

TEST(FrameResizer, RefusesWhatIsNoPictureOrLiesOutsideItsBuffer)
{
    QMediaFrameAllocator allocator;
    QFrameResizer resizer;
    QIfPtr<IfFrame> picture = makePicture(allocator, 64, 48, 0, [](int, int, int) { return 50; });
    IfFrame* out = nullptr;
    // Each bad argument is refused on its own: a null source, allocator or out pointer, width 0, a
    // negative height, and a width of 100000.
    EXPECT_FALSE(resizer.scaleFrame(nullptr, &allocator, &out, 32, 24));
    EXPECT_FALSE(resizer.scaleFrame(picture.get(), nullptr, &out, 32, 24));
    EXPECT_FALSE(resizer.scaleFrame(picture.get(), &allocator, nullptr, 32, 24));
    EXPECT_FALSE(resizer.scaleFrame(picture.get(), &allocator, &out, 0, 24));
    EXPECT_FALSE(resizer.scaleFrame(picture.get(), &allocator, &out, 32, -1));
    EXPECT_FALSE(resizer.scaleFrame(picture.get(), &allocator, &out, 100000, 24));
    // A rectangle with no width, or one starting at 10000 where none of the picture is left, gives
    // nothing to scale.
    EXPECT_FALSE(resizer.zoomFrame(picture.get(), &allocator, &out, 32, 24, QRect(0, 0, 0, 10000)));
    EXPECT_FALSE(resizer.zoomFrame(picture.get(), &allocator, &out, 32, 24, QRect(10000, 0, 100, 10000)));

    IfFrame* text = nullptr;
    ASSERT_TRUE(allocator.allocText(&text, QStringLiteral("Device connected")));
    EXPECT_FALSE(resizer.scaleFrame(text, &allocator, &out, 32, 24));
    // The text frame was never adopted, so the test releases the reference allocText gave it.
    text->decRef();

    // A layout that would read past the buffer.
    picture->raw()->setOffset(2, picture->capacity() - 10);
    EXPECT_FALSE(resizer.scaleFrame(picture.get(), &allocator, &out, 32, 24));
    picture->raw()->setOffset(2, 0);
    picture->raw()->setStride(1, -64);
    EXPECT_FALSE(resizer.scaleFrame(picture.get(), &allocator, &out, 32, 24));
    picture->raw()->setStride(1, 32);
    picture->meta()->setHeight(5000);
    EXPECT_FALSE(resizer.scaleFrame(picture.get(), &allocator, &out, 32, 24));
    // Shows that none of the failed calls stored a frame in out.
    EXPECT_EQ(nullptr, out);
}

TEST(FrameResizer, ScalesOddPicturesOfATightLayout)
{
    QMediaFrameAllocator allocator;
    // Width and height 33 without border: the half-size planes have 16 rows,
    // not the 17 an odd height would round up to.
    QIfPtr<IfFrame> source = makePicture(allocator, 33, 33, 0, [](int p, int, int) { return p == 0 ? 60 : 128; });
    QFrameResizer resizer;
    IfFrame* out = nullptr;
    // The source's chroma planes hold 16 rows, not the (height+1)/2 = 17 that the packed output
    // layout uses, and scaling must still succeed.
    ASSERT_TRUE(resizer.scaleFrame(source.get(), &allocator, &out, 16, 16));
    QIfPtr<IfFrame> scaled;
    scaled.adopt(out);
    EXPECT_LE(worst(scaled.get(), 0, 60), 1);
}
