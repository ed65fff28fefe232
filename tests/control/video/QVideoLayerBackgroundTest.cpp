#include "IfApp.h"
#include "IfFrame.h"
#include "IfFrameAllocator.h"
#include "LoadedCore.h"
#include "QIfPtr.h"
#include "QVideoLayerBackground.h"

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
    const Case cases[] = {
        {"terminated", u"Device not connected\0junk"s, 52, "Device not connected"},
        {"no terminator: the size ends it", u"Lost", 8, "Lost"},
        {"an odd size drops the half unit", u"Lost", 7, "Los"},
        {"empty", u"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IfFrame* out = nullptr;
        ASSERT_TRUE(allocator->alloc(64, &out));
        QIfPtr<IfFrame> frame;
        frame.adopt(out);
        // What lies behind the size must never be read.
        std::memset(frame->data(), 'x', size_t(frame->capacity()));
        std::memcpy(frame->data(), c.units.data(), c.units.size() * sizeof(char16_t));
        frame->setSize(c.size);
        EXPECT_EQ(c.text, QVideoLayerBackground::statusText(frame.get()));
    }
    EXPECT_EQ(QString(), QVideoLayerBackground::statusText(nullptr));
    // The allocator's own text frames read back whole.
    IfFrame* out = nullptr;
    ASSERT_TRUE(allocator->allocText(&out, QStringLiteral("Device not connected")));
    QIfPtr<IfFrame> text;
    text.adopt(out);
    EXPECT_EQ(QStringLiteral("Device not connected"), QVideoLayerBackground::statusText(text.get()));
}
