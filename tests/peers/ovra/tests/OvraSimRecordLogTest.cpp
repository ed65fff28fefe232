/*
 * Checks the server's record log. Each connection must appear as Opened, then its records in the
 * order sent, then Closed, with consecutive sequence numbers, link, role and payload. It also
 * covers the query helpers records, count, waitForRecord and waitFor, including a wait from
 * another thread and timeouts, and clear, which empties the entries while lastSeq stays at or past
 * the last one. describe must render an entry on one line. An observer counts entries as they are
 * added, and the count is compared with the final number of entries.
 */
#include "OvraSimTesting.h"

#include <atomic>
#include <thread>

using namespace ovrasimtest;
using ovrasim::OvraSimLogEntry;
using ovrasim::OvraSimRole;

TEST(OvraSimRecordLog, KeepsEveryRecordWithItsConnectionInOrder)
{
    auto server = startServer(quietConfig());
    std::atomic<int> observed{0};
    // The counter is atomic because the observer's increments are read by the test thread at the
    // end.
    server->log().setObserver([&](const OvraSimLogEntry&) { ++observed; });
    {
        OvraTestLink link0(server->port());
        OvraTestLink events(uint16_t(server->port() + 1));
        ASSERT_TRUE(login(link0, 0));
        ASSERT_TRUE(login(events, 1));
        link0.send(13, OvraTestLink::le32(0x5));
        link0.send(777, {});                    // unknown, empty
        events.send(24, std::vector<uint8_t>(52, 0xAB)); // PTZ
        // Type 5 on link 1 gets no answer but is still logged.
        events.send(5, OvraTestLink::bytes2(1, 0)); // a main-link record on link 1: logged, not answered
        // Waiting for the last record sent on each link makes sure all of them are logged before
        // the clients close.
        ASSERT_TRUE(server->log().waitForRecord(1, 5, 10s));
        ASSERT_TRUE(server->log().waitForRecord(0, 777, 10s));
    }
    // The clients are gone: both connections end up closed.
    ASSERT_TRUE(server->log().waitFor(
        [](const auto& entries) {
            return std::count_if(entries.begin(), entries.end(),
                                 [](const OvraSimLogEntry& e) { return e.kind == OvraSimLogEntry::Closed; })
                   == 2;
        },
        10s));

    const auto entries = server->log().entries();
    // Sequence numbers rise by exactly one per entry across both connections.
    for (size_t i = 1; i < entries.size(); ++i)
        EXPECT_EQ(entries[i - 1].seq + 1, entries[i].seq);

    // Per connection: opened, its records in the order sent, closed.
    struct Expected
    {
        OvraSimLogEntry::Kind kind;
        uint32_t type;
        size_t size;
        OvraSimRole role;
    };
    // The main login record is 61 bytes (60 plus the flags byte) against 60 for the event login.
    // The role is Unknown on Opened, set by the login record and kept through Closed.
    const std::vector<Expected> link0 = {
        {OvraSimLogEntry::Opened, 0, 0, OvraSimRole::Unknown},
        {OvraSimLogEntry::Record, 3, 61, OvraSimRole::Main},
        {OvraSimLogEntry::Record, 13, 4, OvraSimRole::Main},
        {OvraSimLogEntry::Record, 777, 0, OvraSimRole::Main},
        {OvraSimLogEntry::Closed, 0, 0, OvraSimRole::Main},
    };
    const std::vector<Expected> link1 = {
        {OvraSimLogEntry::Opened, 0, 0, OvraSimRole::Unknown},
        {OvraSimLogEntry::Record, 20, 60, OvraSimRole::Events},
        {OvraSimLogEntry::Record, 24, 52, OvraSimRole::Events},
        {OvraSimLogEntry::Record, 5, 2, OvraSimRole::Events},
        {OvraSimLogEntry::Closed, 0, 0, OvraSimRole::Events},
    };
    for (int link : {0, 1}) {
        SCOPED_TRACE("link " + std::to_string(link));
        std::vector<OvraSimLogEntry> mine;
        for (const auto& e : entries) {
            if (e.link == link)
                mine.push_back(e);
        }
        const auto& expected = link == 0 ? link0 : link1;
        ASSERT_EQ(expected.size(), mine.size());
        for (size_t i = 0; i < mine.size(); ++i) {
            // All entries of one link must share one connection id.
            EXPECT_EQ(mine[0].connection, mine[i].connection);
            EXPECT_EQ(expected[i].kind, mine[i].kind) << i;
            EXPECT_EQ(expected[i].type, mine[i].type) << i;
            EXPECT_EQ(expected[i].size, mine[i].payload.size()) << i;
            EXPECT_EQ(expected[i].role, mine[i].role) << i;
        }
    }
    const auto masks = server->log().records(0, 13);
    ASSERT_EQ(1u, masks.size());
    EXPECT_EQ(0x5u, masks[0].u32(0));
    // A link of -1 counts over any link; the only type-5 record came on link 1.
    EXPECT_EQ(1u, server->log().count(-1, 5));
    EXPECT_EQ(0u, server->log().count(0, 5));
    // The PTZ payload is 52 bytes of 0xAB, so the 16-bit value at offset 50 reads 0xABAB.
    EXPECT_EQ(0xABAB, server->log().records(1, 24)[0].u16(50));
    EXPECT_EQ(int(entries.size()), observed.load());
}

TEST(OvraSimRecordLog, WaitingSeesLaterRecordsAndTimesOut)
{
    auto server = startServer(quietConfig());
    OvraTestLink link0(server->port());
    ASSERT_TRUE(login(link0, 0));
    const auto first = server->log().waitForRecord(0, 3, 10s);
    ASSERT_TRUE(first);

    // A record that is not there yet: waited for from another thread.
    std::optional<OvraSimLogEntry> second;
    // Given first->seq, the wait skips the first login and returns the later record once it
    // arrives.
    std::thread waiter([&] { second = server->log().waitForRecord(0, 3, 10s, first->seq); });
    // A second type-3 login on the same connection; the name "again" tells it apart from the
    // first.
    link0.send(3, OvraTestLink::loginRecord("again", "x", kMainFlags));
    waiter.join();
    ASSERT_TRUE(second);
    EXPECT_GT(second->seq, first->seq);
    EXPECT_EQ("again", second->text(0, 30));

    // No type-3 record follows second, so a 50 ms wait comes back empty, as does a predicate that
    // is never true.
    EXPECT_FALSE(server->log().waitForRecord(0, 3, 50ms, second->seq));
    EXPECT_FALSE(server->log().waitFor([](const auto&) { return false; }, 50ms));

    server->log().clear();
    EXPECT_TRUE(server->log().entries().empty());
    // clear removes the entries but does not move lastSeq back below second's seq.
    EXPECT_GE(server->log().lastSeq(), second->seq);
}

TEST(OvraSimRecordLog, DescribesAnEntryOnOneLine)
{
    OvraSimLogEntry entry;
    entry.seq = 12;
    entry.connection = 3;
    entry.link = 0;
    entry.role = OvraSimRole::Main;
    entry.type = 13;
    entry.payload = {1, 0, 0, 0};
    // The line gives #seq, the connection, the link, the role and "record" with its type, then the
    // payload length in brackets and the bytes in hex; a Closed entry ends after the word
    // "closed".
    EXPECT_EQ("#12 conn 3 link 0 main record 13 [4] 01 00 00 00", entry.describe());
    entry.kind = OvraSimLogEntry::Closed;
    EXPECT_EQ("#12 conn 3 link 0 main closed", entry.describe());
}
