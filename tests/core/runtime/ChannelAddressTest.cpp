/*
 * Tests ChannelAddress, which reads dotted six-part text into a kind, live or archive flag,
 * archive number, two-part device id and index, and prints it back. A parameterised table checks
 * parse against every getter and against the text constructor. Separate cases check round-trip
 * printing and building from parts and setters.
 */
#include "ChannelAddress.h"

#include <gtest/gtest.h>

namespace {

// One row: the text to parse, whether it is valid, and each field expected afterwards.
struct ParseCase
{
    const char* text;
    bool valid;
    const char* kind;
    bool archive;
    int archiveNumber;
    const char* deviceId;
    int index;
};

class ChannelAddressParse : public ::testing::TestWithParam<ParseCase>
{
};

// parse's result, isValid and every getter must agree with the row; the text constructor must then
// print the same text.
TEST_P(ChannelAddressParse, ReadsTheSixParts)
{
    const ParseCase& c = GetParam();
    ChannelAddress address;
    EXPECT_EQ(address.parse(QString::fromLatin1(c.text)), c.valid);
    EXPECT_EQ(address.isValid(), c.valid);
    EXPECT_EQ(address.kind(), QString::fromLatin1(c.kind));
    EXPECT_EQ(address.isArchive(), c.archive);
    EXPECT_EQ(address.archiveNumber(), c.archiveNumber);
    EXPECT_EQ(address.deviceId(), QString::fromLatin1(c.deviceId));
    EXPECT_EQ(address.index(), c.index);

    // The constructor reads the same way.
    const ChannelAddress built{QString::fromLatin1(c.text)};
    EXPECT_EQ(built.toString(), address.toString());
}

// In "video.live.0.ovra.001.3" the fourth and fifth parts join into the device id "ovra.001". A
// second part other than "arch", such as "other", reads as not archive while its number is still
// kept.
INSTANTIATE_TEST_SUITE_P(
    Names, ChannelAddressParse,
    ::testing::Values(
        ParseCase{"video.live.0.ovra.001.3", true, "video", false, 0, "ovra.001", 3},
        ParseCase{"video.arch.2.ovra.001.3", true, "video", true, 2, "ovra.001", 3},
        ParseCase{"audio.other.5.a.b.0", true, "audio", false, 5, "a.b", 0},
        // Five and seven parts leave every field reset.
        ParseCase{"video.live.0.ovra.3", false, "", false, 0, "", 0},
        ParseCase{"video.live.0.ovra.001.3.x", false, "", false, 0, "", 0},
        ParseCase{"", false, "", false, 0, "", 0},
        // Read, but not valid.
        ParseCase{"video.live.-1.ovra.001.3", false, "video", false, -1, "ovra.001", 3},
        ParseCase{".live.0.ovra.001.3", false, "", false, 0, "ovra.001", 3},
        ParseCase{"video.live.0.ovra.001.-2", false, "video", false, 0, "ovra.001", -2},
        // Parts that are no numbers read as 0.
        ParseCase{"video.live.x.ovra.001.y", true, "video", false, 0, "ovra.001", 0}));

TEST(ChannelAddress, PrintsBackWhatItRead)
{
    for (const char* text : {"video.live.0.ovra.001.3", "video.arch.2.ovra.001.3", "output.live.0.ovra.17.12"})
        EXPECT_EQ(ChannelAddress(QString::fromLatin1(text)).toString(), QString::fromLatin1(text));
}

// The parts constructor writes "arch" or "live" from the flag, and the setters change only their
// own parts of a parsed address.
TEST(ChannelAddress, BuildsTheLiveAndArchiveForms)
{
    EXPECT_EQ(ChannelAddress("video", false, 0, "ovra.001", 3).toString(), "video.live.0.ovra.001.3");
    EXPECT_EQ(ChannelAddress("input", true, 2, "ovra.001", 10).toString(), "input.arch.2.ovra.001.10");

    ChannelAddress address(QStringLiteral("video.live.0.ovra.001.3"));
    address.setArchive(true);
    address.setArchiveNumber(1);
    address.setIndex(4);
    EXPECT_EQ(address.toString(), "video.arch.1.ovra.001.4");
}

} // namespace
