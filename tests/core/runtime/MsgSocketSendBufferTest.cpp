#include "QMsgSendBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr size_t kMiB = 1024 * 1024;
constexpr size_t kCapacity = QMsgSendBuffer::kCapacity;

// Puts `n` pending bytes into the buffer starting `offset` bytes into the
// block: append offset + n, then consume the first offset.
void placePending(QMsgSendBuffer& buffer, size_t offset, size_t n)
{
    std::vector<char> bytes(offset + n, 'x');
    ASSERT_TRUE(buffer.makeRoom(bytes.size()));
    buffer.append(bytes.data(), bytes.size());
    buffer.consume(offset);
}

struct RoomCase
{
    const char* name;
    size_t pendingFrom;  // offset of the pending bytes in the block
    size_t pending;      // how many
    size_t frame;        // bytes asked for
    bool room;
    size_t writeAfter;   // write offset after a granted makeRoom
};

void PrintTo(const RoomCase& c, std::ostream* out)
{
    *out << c.name;
}


class SendBufferRoom : public ::testing::TestWithParam<RoomCase>
{
};

TEST_P(SendBufferRoom, GrantsOrRefusesAsTheRegionsAllow)
{
    const RoomCase& c = GetParam();
    QMsgSendBuffer buffer;
    placePending(buffer, c.pendingFrom, c.pending);
    EXPECT_EQ(c.room, buffer.makeRoom(c.frame));
    if (c.room) {
        EXPECT_EQ(c.writeAfter, buffer.writeOffset());
    }
    EXPECT_EQ(c.pending, buffer.used()) << "makeRoom never drops bytes";
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SendBufferRoom,
    ::testing::Values(
        RoomCase{"LargestFrameFitsAnEmptyBlock", 0, 0, kCapacity, true, 0},
        RoomCase{"OneByteMoreNeverFits", 0, 0, kCapacity + 1, false, 0},
        // Pending from 1.5 MiB to 3.5 MiB: 1 MiB fits only before the read
        // position and wraps; 1.6 MiB fits nowhere although 2 MiB are free.
        RoomCase{"WrapsToTheBlockStart", 3 * kMiB / 2, 2 * kMiB, kMiB, true, 0},
        RoomCase{"RefusesWhenNeitherSideFits", 3 * kMiB / 2, 2 * kMiB, 16 * kMiB / 10, false, 0},
        RoomCase{"FitsAfterTheWritePosition", kMiB, kMiB, kMiB, true, 2 * kMiB},
        // Nothing pending, positions in the middle: the frame fits only
        // before them, so both move to the block start.
        RoomCase{"EmptyButPositionsInTheMiddle", 3 * kMiB, 0, 2 * kMiB, true, 0},
        RoomCase{"EmptyButFitsNeitherSide", 2 * kMiB + 1, 0, 2 * kMiB + 2, false, 0}),
    [](const ::testing::TestParamInfo<RoomCase>& info) { return std::string(info.param.name); });

// Every connection attempt makes a socket; one whose server refuses it never
// sends, and must not cost a block of several MiB (a thousand unreachable
// servers are tried again every few seconds).
TEST(SendBuffer, HoldsNoBlockUntilAFrameAsksForRoom)
{
    QMsgSendBuffer buffer;
    EXPECT_EQ(0u, buffer.allocated());
    buffer.clear();
    EXPECT_FALSE(buffer.makeRoom(kCapacity + 1));
    EXPECT_EQ(0u, buffer.allocated()) << "a frame that can never fit allocates nothing";
    EXPECT_EQ(0u, buffer.readable());
    EXPECT_FALSE(buffer.hasSecondRegion());

    const std::string frame(100, 'f');
    ASSERT_TRUE(buffer.makeRoom(frame.size()));
    EXPECT_EQ(kCapacity, buffer.allocated());
    buffer.append(frame.data(), frame.size());
    EXPECT_EQ(frame, std::string(buffer.readData(), buffer.readable()));
}

TEST(SendBuffer, SecondRegionBecomesTheFirstOnceDrained)
{
    QMsgSendBuffer buffer;
    placePending(buffer, 3 * kMiB, kMiB / 2);  // first region: 3 MiB .. 3.5 MiB
    const std::string wrapped(kMiB, 'w');
    ASSERT_TRUE(buffer.makeRoom(wrapped.size()));
    buffer.append(wrapped.data(), wrapped.size());
    EXPECT_TRUE(buffer.hasSecondRegion());
    EXPECT_EQ(kMiB / 2, buffer.readable()) << "a write covers the first region only";
    EXPECT_EQ(kMiB / 2 + kMiB, buffer.used());

    // With a second region, room exists only between it and the read position.
    EXPECT_TRUE(buffer.makeRoom(2 * kMiB));
    EXPECT_FALSE(buffer.makeRoom(2 * kMiB + 1));

    buffer.consume(kMiB / 4);
    EXPECT_TRUE(buffer.hasSecondRegion());
    buffer.consume(kMiB / 4);
    EXPECT_FALSE(buffer.hasSecondRegion());
    EXPECT_EQ(0u, buffer.readOffset());
    ASSERT_EQ(kMiB, buffer.readable());
    EXPECT_EQ(wrapped, std::string(buffer.readData(), buffer.readable()));
}

TEST(SendBuffer, FullBlockWithBothRegionsStillDrainsInOrder)
{
    QMsgSendBuffer buffer(64);
    placePending(buffer, 40, 24);  // first region reaches the block end
    const std::string second(40, 's');
    ASSERT_TRUE(buffer.makeRoom(40));
    buffer.append(second.data(), second.size());
    EXPECT_EQ(64u, buffer.used());
    EXPECT_TRUE(buffer.hasSecondRegion()) << "write position equals read position with bytes pending";
    EXPECT_FALSE(buffer.makeRoom(1));
    buffer.consume(24);
    EXPECT_EQ(second, std::string(buffer.readData(), buffer.readable()));
}

} // namespace
