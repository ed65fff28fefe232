/*
 * Tests the QFrameUtils conversions of three-plane video frames into caller-owned RGB and
 * four-byte-per-pixel buffers with a given row length. The conversions must refuse frames, buffers
 * and row lengths that cannot work. The file also tests the helpers that allocate aligned memory,
 * copy it and free it. uniform fills every plane with one value, so every converted pixel should
 * come out the same colour.
 */
#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfFrameRaw.h"
#include "QFrameUtils.h"
#include "QIfPtr.h"
#include "QMediaFrameAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

QIfPtr<IfFrame> uniform(IfFrameAllocator& allocator, int width, int height, int y, int u, int v, int border = 0)
{
    IfFrame* out = nullptr;
    if (!allocator.allocVideo(&out, width, height, border))
        return {};
    QIfPtr<IfFrame> frame;
    frame.adopt(out);
    const int values[3] = {y, u, v};
    for (int p = 0; p < 3; ++p) {
        // Rounding up covers the last chroma column and row of odd sizes, which the odd widths and
        // heights in WritesOnlyThePictureOfEachRow reach.
        const int w = p == 0 ? width : (width + 1) / 2;
        const int h = p == 0 ? height : (height + 1) / 2;
        for (int row = 0; row < h; ++row)
            std::fill_n(frame->data() + frame->raw()->offset(p) + row * frame->raw()->stride(p), w, values[p]);
    }
    return frame;
}

} // namespace

TEST(FrameUtils, ConvertsStudioRangeColoursToRgb)
{
    QMediaFrameAllocator allocator;
    struct Case
    {
        int y, u, v;
        int r, g, b;
    };
    // Studio range puts black at Y 16 and white at Y 235, with neutral chroma at 128. For example,
    // grey Y 126 gives (126-16)*255/219 ≈ 128. The last three cases are pure red, green and blue.
    const Case cases[] = {
        {235, 128, 128, 255, 255, 255},
        {16, 128, 128, 0, 0, 0},
        {126, 128, 128, 128, 128, 128},
        {81, 90, 240, 255, 0, 0},
        {145, 54, 34, 0, 255, 0},
        {41, 240, 110, 0, 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "," << c.u << "," << c.v);
        // With a border of 16, the conversion has to follow each plane's offset and stride rather
        // than assume packed rows.
        QIfPtr<IfFrame> frame = uniform(allocator, 64, 32, c.y, c.u, c.v, 16);
        std::vector<uint8_t> rgb(64 * 32 * 3, 0);
        ASSERT_TRUE(QFrameUtils::toRgbBuffer(frame.get(), rgb.data(), 64 * 3));
        std::vector<uint8_t> rgba(64 * 32 * 4, 0);
        ASSERT_TRUE(QFrameUtils::toArgbBuffer(frame.get(), rgba.data(), 64 * 4));
        // The pixels checked are the first, one mid-picture (row 16, column 30) and the last,
        // 2047.
        for (int pixel : {0, 64 * 16 + 30, 64 * 32 - 1}) {
            EXPECT_NEAR(c.r, rgb[pixel * 3 + 0], 3);
            EXPECT_NEAR(c.g, rgb[pixel * 3 + 1], 3);
            EXPECT_NEAR(c.b, rgb[pixel * 3 + 2], 3);
            // In the four-byte buffer each pixel is stored as R, G, B, then 255 for alpha.
            EXPECT_NEAR(c.r, rgba[pixel * 4 + 0], 3);
            EXPECT_NEAR(c.g, rgba[pixel * 4 + 1], 3);
            EXPECT_NEAR(c.b, rgba[pixel * 4 + 2], 3);
            EXPECT_EQ(255, rgba[pixel * 4 + 3]);
        }
    }
}

TEST(FrameUtils, WritesOnlyThePictureOfEachRow)
{
    QMediaFrameAllocator allocator;
    constexpr uint8_t kCanary = 0xa5;
    for (int width = 1; width <= 41; width += 2) {
        for (int height : {1, 2, 7}) {
            SCOPED_TRACE(testing::Message() << width << "x" << height);
            QIfPtr<IfFrame> frame = uniform(allocator, width, height, 235, 128, 128, 8);
            for (int bytesPerPixel : {3, 4}) {
                // Rows a little longer than the picture, and room behind the
                // last row: neither may change.
                const int bytesPerLine = width * bytesPerPixel + 5;
                // For width 3 and four bytes per pixel, a row is 17 bytes of which 12 are picture.
                // Bytes 12 to 16 of each row, and the 64 bytes after the last row, must stay 0xa5.
                std::vector<uint8_t> buffer(size_t(bytesPerLine) * height + 64, kCanary);
                const bool done = bytesPerPixel == 3
                    ? QFrameUtils::toRgbBuffer(frame.get(), buffer.data(), bytesPerLine)
                    : QFrameUtils::toArgbBuffer(frame.get(), buffer.data(), bytesPerLine);
                ASSERT_TRUE(done);
                for (int row = 0; row < height; ++row) {
                    const uint8_t* line = buffer.data() + row * bytesPerLine;
                    // Y 235 with neutral chroma converts to 255 in every channel, alpha too, so
                    // the first and last picture bytes of each row must both be 255.
                    EXPECT_EQ(255, line[0]);
                    EXPECT_EQ(255, line[width * bytesPerPixel - 1]);
                    for (int i = width * bytesPerPixel; i < bytesPerLine; ++i)
                        ASSERT_EQ(kCanary, line[i]) << "row " << row << " byte " << i;
                }
                for (size_t i = size_t(bytesPerLine) * height; i < buffer.size(); ++i)
                    ASSERT_EQ(kCanary, buffer[i]) << "behind the buffer, byte " << i;
            }
        }
    }
}

TEST(FrameUtils, RefusesConversionsThatCannotFit)
{
    QMediaFrameAllocator allocator;
    QIfPtr<IfFrame> frame = uniform(allocator, 64, 32, 100, 128, 128);
    std::vector<uint8_t> buffer(64 * 32 * 4);
    // A row length one byte short of 64 pixels must be refused rather than written.
    EXPECT_FALSE(QFrameUtils::toRgbBuffer(frame.get(), buffer.data(), 64 * 3 - 1));
    EXPECT_FALSE(QFrameUtils::toArgbBuffer(frame.get(), buffer.data(), 64 * 4 - 1));
    EXPECT_FALSE(QFrameUtils::toRgbBuffer(frame.get(), nullptr, 64 * 3));
    EXPECT_FALSE(QFrameUtils::toRgbBuffer(nullptr, buffer.data(), 64 * 3));
    IfFrame* audio = nullptr;
    ASSERT_TRUE(allocator.allocAudio(&audio, 100, 8000));
    // An audio frame holds no picture to convert.
    EXPECT_FALSE(QFrameUtils::toArgbBuffer(audio, buffer.data(), 64 * 4));
    audio->decRef();
}

TEST(FrameUtils, AllocatesAndCopiesMemory)
{
    // alloc returns null for zero and negative sizes.
    EXPECT_EQ(nullptr, QFrameUtils::alloc(0));
    EXPECT_EQ(nullptr, QFrameUtils::alloc(-5));
    unsigned char* block = QFrameUtils::alloc(100);
    ASSERT_NE(nullptr, block);
    // Aligned for the vector units that decode into it.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16);
    const char text[] = "0123456789";
    // 11 bytes include the terminating zero, so the block can be compared as a C string.
    EXPECT_TRUE(QFrameUtils::copy(text, block, 11));
    EXPECT_STREQ(text, reinterpret_cast<char*>(block));
    // A zero-byte copy succeeds even with null pointers. A negative count, or a null pointer when
    // there are bytes to copy, fails.
    EXPECT_TRUE(QFrameUtils::copy(nullptr, nullptr, 0));
    EXPECT_FALSE(QFrameUtils::copy(text, block, -1));
    EXPECT_FALSE(QFrameUtils::copy(nullptr, block, 5));
    EXPECT_FALSE(QFrameUtils::copy(text, nullptr, 5));
    QFrameUtils::free(block);
    // free must also accept null.
    QFrameUtils::free(nullptr);
}
