/*
 * Exercises the simulated server's fault switches and checks that each one disturbs only what it
 * targets. The switches are closing one link or one connection, changing login results, cutting
 * outgoing records to a set length, and injecting arbitrary records; a further test drops a client
 * that announces an oversized record. Each test starts its own server with
 * startServer(quietConfig()) and connects OvraTestLink clients to port() for link 0 and port() + 1
 * for link 1, logging them in before acting. The server's record log is the shared witness: tests
 * wait on it, or read its last entries, to confirm the server acted before asserting on the
 * clients.
 */
#include "OvraSimTesting.h"

#include <algorithm>

using namespace ovrasimtest;

namespace {

// A request whose answer shows that the link is still served.
bool stillServed(OvraTestLink& link0)
{
    // Kind 4 is the states request, which a logged-in main link answers with a kStates record; an
    // empty result from readType counts as the link no longer served.
    link0.send(kRequest, OvraTestLink::bytes2(4, 0));
    auto states = link0.readType(kStates);
    return states.has_value();
}

} // namespace

TEST(OvraSimFaults, ClosingALinkEndsItsConnectionsOnly)
{
    // The same scenario runs once per link so both directions are checked, with a fresh server
    // each pass so connection counts start from zero.
    for (int closed : {0, 1}) {
        SCOPED_TRACE("closed link " + std::to_string(closed));
        auto server = startServer(quietConfig());
        OvraTestLink link0(server->port());
        OvraTestLink events(uint16_t(server->port() + 1));
        ASSERT_TRUE(login(link0, 0));
        ASSERT_TRUE(login(events, 1));
        // The camera states record (type 43) follows an accepted event login, so reading it puts
        // the close after that login has been answered.
        ASSERT_TRUE(events.readType(43));

        server->closeLink(closed);
        // sync is asserted before the log is read so the Closed entry is looked for only after the
        // server has acted on closeLink.
        ASSERT_TRUE(server->sync());
        const auto entries = server->log().entries();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(ovrasim::OvraSimLogEntry::Closed, entries.back().kind);
        EXPECT_EQ(closed, entries.back().link);
        // Only the client on the closed link is expected to see its socket closed.
        EXPECT_TRUE((closed == 0 ? link0 : events).waitClosed());
        // When link 1 is closed, link 0 must still answer; when link 0 is closed there is no main
        // connection left to ask.
        if (closed == 1) {
            EXPECT_TRUE(stillServed(link0));
        }
        // Each link had one connection, so the counts become 0 for the closed link and 1 for the
        // other.
        EXPECT_EQ(0, server->connectionCount(closed));
        EXPECT_EQ(1, server->connectionCount(1 - closed));

        // The client comes back and is let in again.
        OvraTestLink again(uint16_t(server->port() + closed));
        auto reply = login(again, closed);
        ASSERT_TRUE(reply);
        // Result 0 at offset 28 is an accepted login: a closed link still lets a new client in.
        EXPECT_EQ(0u, OvraTestLink::u32(reply->payload, 28));
    }
}

TEST(OvraSimFaults, ClosingOneConnectionLeavesTheOthers)
{
    auto server = startServer(quietConfig());
    OvraTestLink a(server->port());
    // Both clients use the main port, giving two connections on link 0.
    OvraTestLink b(server->port());
    ASSERT_TRUE(login(a, 0));
    ASSERT_TRUE(login(b, 0));
    // Waits until both type-3 login records are logged on link 0, so records(0, 3) below sees two
    // distinct connection ids.
    ASSERT_TRUE(server->log().waitFor(
        [](const auto& entries) {
            return std::count_if(entries.begin(), entries.end(),
                                 [](const ovrasim::OvraSimLogEntry& e) { return e.isRecord(0, 3); })
                   == 2;
        },
        10s));
    const auto logins = server->log().records(0, 3);
    ASSERT_EQ(2u, logins.size());
    // The first logged login is taken to be a's, since a got its login reply before b started.
    server->closeConnection(logins[0].connection);
    EXPECT_TRUE(a.waitClosed());
    EXPECT_TRUE(stillServed(b));
}

TEST(OvraSimFaults, RefusedLoginsFollowTheSwitch)
{
    auto server = startServer(quietConfig());
    OvraTestLink link0(server->port());
    ASSERT_TRUE(login(link0, 0));
    // Results per link: a client logging in after the switch gets it; the
    // links already logged in stay served.
    const int results[][2] = {{3, 0}, {0, 2}, {1, 4}, {0, 0}};
    for (const auto& r : results) {
        SCOPED_TRACE(std::to_string(r[0]) + "/" + std::to_string(r[1]));
        // The switch applies to logins made after it; link0, logged in earlier, is checked below
        // to still be served.
        server->setLoginResult(0, r[0]);
        server->setLoginResult(1, r[1]);
        for (int link : {0, 1}) {
            // A fresh client for each link and pass, so its login sees the current switch.
            OvraTestLink client(uint16_t(server->port() + link));
            auto reply = login(client, link);
            ASSERT_TRUE(reply);
            EXPECT_EQ(uint32_t(r[link]), OvraTestLink::u32(reply->payload, 28));
        }
        EXPECT_TRUE(stillServed(link0));
    }
}

TEST(OvraSimFaults, ShortRecordsAreCutToTheSetLength)
{
    struct Case
    {
        int link;
        uint32_t type;
        int length;
    };
    // The cases cut login replies on both links, one of them down to zero bytes, and the camera
    // states record pushed after an event login.
    const Case cases[] = {
        {0, kLoginReply, 20},
        {0, kLoginReply, 0},
        {1, kEventLoginReply, 31},
        {1, 43, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " length " + std::to_string(c.length));
        auto server = startServer(quietConfig());
        // The cut is set before the client connects, so the first record of that type the client
        // receives is already cut.
        server->setTruncation(c.type, c.length);
        OvraTestLink client(uint16_t(server->port() + c.link));
        // The main login record carries the kMainFlags argument; the event login record has only
        // name and password.
        c.link == 0 ? client.send(kLogin, OvraTestLink::loginRecord("operator", "secret", kMainFlags))
                    : client.send(kEventLogin, OvraTestLink::eventLoginRecord("operator", "secret"));
        auto record = client.readType(c.type);
        ASSERT_TRUE(record);
        EXPECT_EQ(size_t(c.length), record->payload.size());

        // Ending the cut restores the full record.
        server->setTruncation(c.type, -1);
        OvraTestLink next(uint16_t(server->port() + c.link));
        auto full = login(next, c.link);
        ASSERT_TRUE(full);
        EXPECT_EQ(68u, full->payload.size());
    }
}

TEST(OvraSimFaults, AnyRecordCanBeSentAsGiven)
{
    auto server = startServer(quietConfig());
    OvraTestLink link0(server->port());
    OvraTestLink events(uint16_t(server->port() + 1));
    ASSERT_TRUE(login(link0, 0));
    ASSERT_TRUE(login(events, 1));
    ASSERT_TRUE(events.readType(43));
    // Types such as 999 and 0xFFFFFFFF and an empty payload go out unchanged, each on the link it
    // was sent on.
    const std::vector<uint8_t> odd = {1, 2, 3};
    server->sendRecord(0, 999, odd);
    server->sendRecord(0, 4, {});
    server->sendRecord(1, 0xFFFFFFFFu, odd);
    // The two link-0 records are read back in the order sendRecord was called.
    auto first = link0.read();
    ASSERT_TRUE(first);
    EXPECT_EQ(999u, first->type);
    EXPECT_EQ(odd, first->payload);
    auto second = link0.read();
    ASSERT_TRUE(second);
    EXPECT_EQ(4u, second->type);
    EXPECT_TRUE(second->payload.empty());
    auto third = events.read();
    ASSERT_TRUE(third);
    EXPECT_EQ(0xFFFFFFFFu, third->type);
    EXPECT_EQ(odd, third->payload);
}

TEST(OvraSimFaults, AnOversizedRecordFromAClientEndsItsConnection)
{
    auto server = startServer(quietConfig());
    OvraTestLink client(server->port());
    // A header announcing 2 MiB, which no record of the protocol comes near.
    std::vector<uint8_t> header = OvraTestLink::le32(3);
    // 2u << 20 is 2,097,152 bytes.
    const auto length = OvraTestLink::le32(2u << 20);
    header.insert(header.end(), length.begin(), length.end());
    client.sendRaw(header);
    EXPECT_TRUE(client.waitClosed());
    // The connection is dropped without any login record reaching the log.
    EXPECT_EQ(0u, server->log().count(0, 3));
}
