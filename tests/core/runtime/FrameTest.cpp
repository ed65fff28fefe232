/*
 * Tests the frame building blocks: QMediaFrameMeta copying and resetting its ten fields, and
 * QMediaFrameRaw keeping offsets and strides for planes 0 to 2 while ignoring other indices. It
 * also checks which interfaces a frame, its raw part, its meta part and the allocator answer to,
 * and how each handles references. The last test shows that a frame's size is whatever is set,
 * regardless of its capacity.
 */
#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfFrameRaw.h"
#include "QIfPtr.h"
#include "QMediaFrameAllocator.h"
#include "QMediaFrameMeta.h"
#include "QMediaFrameRaw.h"

#include <gtest/gtest.h>

namespace {

// Gives every field a non-zero or true value, so a copy that skips a field, or a reset that misses
// one, shows up in the checks.
void fill(IfFrameMeta* meta)
{
    meta->setFlag(true);
    meta->setChannel(7);
    meta->setTime(1700000000123);
    meta->setFormat(5);
    meta->setFrameType(true);
    meta->setUserValue(42);
    meta->setWidth(704);
    meta->setHeight(576);
    meta->setSampleCount(320);
    meta->setSampleRate(8000);
}

} // namespace

TEST(FrameMeta, CopiesAndResetsAllTenFields)
{
    QMediaFrameMeta source;
    fill(&source);
    QMediaFrameMeta copy;
    // Each of the ten fields below must equal what fill set.
    ASSERT_TRUE(copy.copyFrom(&source));
    EXPECT_TRUE(copy.flag());
    EXPECT_EQ(7, copy.channel());
    EXPECT_EQ(1700000000123, copy.time());
    EXPECT_EQ(5, copy.format());
    EXPECT_TRUE(copy.frameType());
    EXPECT_EQ(42, copy.userValue());
    EXPECT_EQ(704, copy.width());
    EXPECT_EQ(576, copy.height());
    EXPECT_EQ(320, copy.sampleCount());
    EXPECT_EQ(8000, copy.sampleRate());
    // A null source is rejected and leaves the earlier copy in place.
    EXPECT_FALSE(copy.copyFrom(nullptr));
    EXPECT_EQ(704, copy.width()) << "a failed copy changes nothing";

    // reset returns every field to zero or false.
    copy.reset();
    EXPECT_FALSE(copy.flag());
    EXPECT_EQ(0, copy.channel());
    EXPECT_EQ(0, copy.time());
    EXPECT_EQ(0, copy.format());
    EXPECT_FALSE(copy.frameType());
    EXPECT_EQ(0, copy.userValue());
    EXPECT_EQ(0, copy.width());
    EXPECT_EQ(0, copy.height());
    EXPECT_EQ(0, copy.sampleCount());
    EXPECT_EQ(0, copy.sampleRate());
}

TEST(FrameRaw, CopiesOffsetsAndStridesOfThreePlanes)
{
    QMediaFrameRaw source;
    for (int plane = 0; plane < 3; ++plane) {
        // setOffset returns the value it stored.
        EXPECT_EQ(100 + plane, source.setOffset(plane, 100 + plane));
        source.setStride(plane, 32 * (plane + 1));
    }
    QMediaFrameRaw copy;
    // A null source fails; the valid copy then follows.
    EXPECT_FALSE(copy.copyFrom(nullptr));
    ASSERT_TRUE(copy.copyFrom(&source));
    for (int plane = 0; plane < 3; ++plane) {
        EXPECT_EQ(100 + plane, copy.offset(plane));
        EXPECT_EQ(32 * (plane + 1), copy.stride(plane));
    }
    // Planes beyond 2 do not exist: nothing is written, 0 is read.
    copy.setOffset(3, 9);
    copy.setStride(-1, 9);
    EXPECT_EQ(0, copy.offset(3));
    EXPECT_EQ(0, copy.stride(-1));
}

TEST(Frame, AnswersExactlyItsOwnInterfaces)
{
    QMediaFrameAllocator allocator;
    IfFrame* out = nullptr;
    ASSERT_TRUE(allocator.alloc(64, &out));
    QIfPtr<IfFrame> frame;
    frame.adopt(out);

    // The frame: counted, a reference per answer.
    QIfPtr<IfFrame> asked = QIfPtr<IfFrame>::queryFrom(frame.get());
    EXPECT_EQ(frame.get(), asked.get());
    void* any = nullptr;
    EXPECT_TRUE(frame->query(IfUnknownObject::IID, &any));
    // A successful query adds a reference, so it is released by hand.
    static_cast<IfFrame*>(any)->decRef();
    // The frame is counted, so it answers IfUnknownObject but not IfUnknownInterface; the failed
    // query sets the out pointer to null.
    EXPECT_FALSE(frame->query(IfUnknownInterface::IID, &any));
    EXPECT_EQ(nullptr, any);
    EXPECT_FALSE(frame->query(IfFrameMeta::IID, &any));
    // Without an out pointer even the frame's own IID is refused.
    EXPECT_FALSE(frame->query(IfFrame::IID, nullptr));

    // The raw part: counted, but its references never free it.
    IfFrameRaw* raw = frame->raw();
    EXPECT_TRUE(raw->query(IfFrameRaw::IID, &any));
    EXPECT_EQ(static_cast<void*>(raw), any);
    EXPECT_TRUE(raw->query(IfUnknownObject::IID, &any));
    // The two successful queries above each added a reference; decRef returns the remaining count,
    // and reaching 0 does not free the raw part, which is still written next.
    EXPECT_EQ(1, raw->decRef());
    EXPECT_EQ(0, raw->decRef());
    EXPECT_FALSE(raw->query(IfFrame::IID, &any));
    raw->setStride(0, 64);
    // raw() returns the same part every time, so the stride written through raw is read back here.
    EXPECT_EQ(64, frame->raw()->stride(0));

    // The meta part: not counted.
    IfFrameMeta* meta = frame->meta();
    EXPECT_TRUE(meta->query(IfFrameMeta::IID, &any));
    EXPECT_EQ(static_cast<void*>(meta), any);
    // The meta part answers only as an uncounted interface: IfUnknownInterface, not
    // IfUnknownObject.
    EXPECT_TRUE(meta->query(IfUnknownInterface::IID, &any));
    EXPECT_FALSE(meta->query(IfUnknownObject::IID, &any));

    // The allocator: not counted.
    EXPECT_TRUE(allocator.query(IfUnknownInterface::IID, &any));
    // The answer is the allocator's IfFrameAllocator base address, which may differ from the
    // address of the allocator object itself.
    EXPECT_EQ(static_cast<void*>(static_cast<IfFrameAllocator*>(&allocator)), any);
    EXPECT_FALSE(allocator.query(IfUnknownObject::IID, &any));
}

TEST(Frame, SizeIsWhateverTheFillerSets)
{
    QMediaFrameAllocator allocator;
    IfFrame* out = nullptr;
    ASSERT_TRUE(allocator.alloc(1000, &out));
    QIfPtr<IfFrame> frame;
    frame.adopt(out);
    frame->setSize(5000);
    EXPECT_EQ(5000, frame->size());
    // Capacity stays as the allocator set it (1040 for a request of 1000), and setSize does not
    // check the new size against it.
    EXPECT_EQ(1040, frame->capacity());
}
