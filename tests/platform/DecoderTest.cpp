/*
 * Tests the synchronous decoder, which turns each coded frame into a picture in the calling
 * thread, and the library's start and end counting. Pictures are checked for their size, time,
 * plane layout and closeness to the encoded source pictures. Refused input must yield no picture.
 * Each test starts the library before decoding and ends it afterwards, and checks that every
 * allocator frame was given back.
 */
#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfFrameRaw.h"
#include "PixkernLibrary.h"
#include "QDecoder.h"
#include "QIfPtr.h"
#include "QMediaFrameAllocator.h"
#include "TestClip.h"

#include <QString>

#include <gtest/gtest.h>

TEST(Decoder, DecodesEachCodedFrameInTheCallingThread)
{
    initPixkernLibrary();
    QMediaFrameAllocator allocator;
    const TestClip clip = encodeTestClip({"libx264", 296, 152, 6, 3});
    ASSERT_EQ(6u, clip.packets.size());
    {
        // The inner block destroys the decoder before framesInUse is checked, so any frames it
        // still holds are back by then.
        QDecoder decoder(&allocator);
        for (int i = 0; i < 6; ++i) {
            QIfPtr<IfFrame> coded;
            // Times of 50 + i show that each picture carries the time of the coded frame it came
            // from.
            coded.adopt(makeCodedFrame(&allocator, clip.packets[size_t(i)], 5, 296, 152, 50 + i));
            IfFrame* out = nullptr;
            ASSERT_TRUE(decoder.process(coded.get(), &out)) << i;
            QIfPtr<IfFrame> picture;
            picture.adopt(out);
            EXPECT_EQ(0, picture->meta()->format());
            EXPECT_EQ(296, picture->meta()->width());
            EXPECT_EQ(152, picture->meta()->height());
            EXPECT_EQ(50 + i, picture->meta()->time());
            EXPECT_LT(meanDifference(picture.get(), clip.pictures[size_t(i)]), 2.5);
        }
        IfFrame* out = nullptr;
        EXPECT_FALSE(decoder.process(nullptr, &out));
        QIfPtr<IfFrame> text;
        ASSERT_TRUE(allocator.allocText(&out, QStringLiteral("no picture")));
        text.adopt(out);
        // Cleared first, so the next check proves a refused text frame sets no picture.
        out = nullptr;
        EXPECT_FALSE(decoder.process(text.get(), &out));
        EXPECT_EQ(nullptr, out);
        QIfPtr<IfFrame> empty;
        // An empty coded frame holds no picture and must be refused.
        empty.adopt(makeCodedFrame(&allocator, {}, 5, 296, 152, 0));
        EXPECT_FALSE(decoder.process(empty.get(), &out));
    }
    EXPECT_EQ(0, allocator.framesInUse());
    exitPixkernLibrary();
}

TEST(Decoder, RowsOfAMultipleOf1024BytesGetOneAlignmentUnitMore)
{
    initPixkernLibrary();
    QMediaFrameAllocator allocator;
    // Rows are the width plus a border of 64 each side, rounded up to 64
    // bytes; 2048 (1920 wide) and 1024 (896 wide, or chroma of 1792) do not
    // stay. A 1920 x 1080 picture still fits the 4 MiB class.
    struct Case { int width; int height; int strideY; int strideC; int capacity; };
    // Worked from the rule: 352 + 128 = 480 rounds up to 512; 896 + 128 = 1024 is a multiple of
    // 1024 and becomes 1088; 1920 gives 2048 and becomes 2112. A capacity of 0 leaves the capacity
    // unchecked.
    const Case cases[] = {
        {352, 32, 512, 320, 0},
        {896, 32, 1088, 576, 0},
        {1792, 32, 1920, 1088, 0},
        {3840, 16, 3968, 2112, 0},
        {1920, 1080, 2112, 1088, 4194304 + 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const TestClip clip = encodeTestClip({"libx264", c.width, c.height, 2, 2});
        ASSERT_EQ(2u, clip.packets.size());
        QDecoder decoder(&allocator);
        for (int i = 0; i < 2; ++i) {
            QIfPtr<IfFrame> coded;
            coded.adopt(makeCodedFrame(&allocator, clip.packets[size_t(i)], 5, c.width, c.height, i));
            IfFrame* out = nullptr;
            ASSERT_TRUE(decoder.process(coded.get(), &out));
            QIfPtr<IfFrame> picture;
            picture.adopt(out);
            IfFrameRaw* raw = picture->raw();
            EXPECT_EQ(c.strideY, raw->stride(0));
            EXPECT_EQ(c.strideC, raw->stride(1));
            EXPECT_EQ(c.strideC, raw->stride(2));
            // Each plane has 64 border rows above and below, hence height + 128 rows.
            const int planeY = (c.height + 128) * c.strideY;
            const int planeC = (c.height / 2 + 128) * c.strideC;
            // A plane's picture starts 64 rows down and 64 bytes in, which is 64 * stride + 64.
            EXPECT_EQ(64 * (c.strideY + 1), raw->offset(0));
            EXPECT_EQ(planeY + 64 * (c.strideC + 1), raw->offset(1));
            EXPECT_EQ(planeY + planeC + 64 * (c.strideC + 1), raw->offset(2));
            EXPECT_GE(picture->capacity(), planeY + 2 * planeC);
            if (c.capacity) {
                EXPECT_EQ(c.capacity, picture->capacity());
            }
            EXPECT_LT(meanDifference(picture.get(), clip.pictures[size_t(i)]), 2.5);
        }
    }
    EXPECT_EQ(0, allocator.framesInUse());
    exitPixkernLibrary();
}

// Starts are counted: two starts need two ends, and a third end is refused.
TEST(PixkernLibrary, EachStartHasOneEnd)
{
    EXPECT_TRUE(initPixkernLibrary());
    EXPECT_TRUE(initPixkernLibrary());
    EXPECT_TRUE(exitPixkernLibrary());
    EXPECT_TRUE(exitPixkernLibrary());
    EXPECT_FALSE(exitPixkernLibrary());
}
