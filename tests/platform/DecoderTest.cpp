#include "IfFrame.h"
#include "IfFrameMeta.h"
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
        QDecoder decoder(&allocator);
        for (int i = 0; i < 6; ++i) {
            QIfPtr<IfFrame> coded;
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
        out = nullptr;
        EXPECT_FALSE(decoder.process(text.get(), &out));
        EXPECT_EQ(nullptr, out);
        QIfPtr<IfFrame> empty;
        empty.adopt(makeCodedFrame(&allocator, {}, 5, 296, 152, 0));
        EXPECT_FALSE(decoder.process(empty.get(), &out));
    }
    EXPECT_EQ(0, allocator.framesInUse());
    exitPixkernLibrary();
}

TEST(PixkernLibrary, EachStartHasOneEnd)
{
    EXPECT_TRUE(initPixkernLibrary());
    EXPECT_TRUE(initPixkernLibrary());
    EXPECT_TRUE(exitPixkernLibrary());
    EXPECT_TRUE(exitPixkernLibrary());
    EXPECT_FALSE(exitPixkernLibrary());
}
