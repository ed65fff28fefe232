/*
 * Checks the simulated server's login handling on both links. It covers the reply type and its
 * 68-byte payload, with the result at offset 28, and the masks and server name given to accepted
 * clients and zeroed for refused ones. It also covers the role the server logs from the login
 * record, credential checks when enabled, cutting a long name to its 30-byte field, and login
 * records too short to carry flags. Each test logs in through OvraTestLink and then reads what the
 * server recorded from its record log.
 */
#include "OvraSimTesting.h"

using namespace ovrasimtest;
using ovrasim::OvraSimConfig;

TEST(OvraSimLogin, EachLinkRepliesWithItsConfiguredResult)
{
    // Results 1..4 are the refusals the client knows; 7 stands for any other.
    for (int link : {0, 1}) {
        for (int result : {0, 1, 2, 3, 4, 7}) {
            SCOPED_TRACE("link " + std::to_string(link) + " result " + std::to_string(result));
            // With quietConfig(3, 2), an accepted reply carries 7 in both camera masks and 3 in
            // the input, output and audio masks, as checked below.
            OvraSimConfig config = quietConfig(3, 2);
            config.serverName = "Depot";
            // Only the tested link's result is changed; the other link keeps its default.
            config.loginResult[link] = result;
            auto server = startServer(config);
            OvraTestLink client(uint16_t(server->port() + link));
            ASSERT_TRUE(client.isOpen());

            auto reply = login(client, link);
            ASSERT_TRUE(reply);
            EXPECT_EQ(link == 0 ? kLoginReply : kEventLoginReply, reply->type);
            const auto& p = reply->payload;
            // The payload stays 68 bytes whatever the result; a refusal keeps the layout and
            // zeroes the fields.
            ASSERT_EQ(68u, p.size());
            EXPECT_EQ(uint32_t(result), OvraTestLink::u32(p, 28));
            // Only an accepted client learns the masks and the name.
            const uint32_t three = result == 0 ? 7 : 0;
            const uint32_t two = result == 0 ? 3 : 0;
            EXPECT_EQ(three, OvraTestLink::u32(p, 8));  // live cameras
            EXPECT_EQ(three, OvraTestLink::u32(p, 12)); // archive cameras
            EXPECT_EQ(two, OvraTestLink::u32(p, 16));   // inputs
            EXPECT_EQ(two, OvraTestLink::u32(p, 20));   // outputs
            EXPECT_EQ(two, OvraTestLink::u32(p, 32));   // audio
            // The server name is read from its 30-byte field at offset 36.
            EXPECT_EQ(result == 0 ? "Depot" : "", OvraTestLink::text(p, 36, 30));
            // The states record is read here so the reply check is not followed by an unread
            // record on the event link.
            if (link == 1 && result == 0) {
                // An accepted event link hears the camera states at once.
                auto states = client.read();
                ASSERT_TRUE(states);
                EXPECT_EQ(43u, states->type);
            }

            // The logged login record's role tells whether the server took the connection as main
            // or events.
            const auto logged = server->log().waitForRecord(link, link == 0 ? kLogin : kEventLogin, 10s);
            ASSERT_TRUE(logged);
            EXPECT_EQ(link == 0 ? ovrasim::OvraSimRole::Main : ovrasim::OvraSimRole::Events, logged->role);
            // The login record holds the name in bytes 0 to 29 and the password in bytes 30 to 59.
            EXPECT_EQ("operator", logged->text(0, 30));
            EXPECT_EQ("secret", logged->text(30, 30));
        }
    }
}

TEST(OvraSimLogin, FlagsOtherThanTheMainLinkMakeAStreamConnection)
{
    auto server = startServer(quietConfig());
    OvraTestLink client(server->port());
    // A login on the main port with kStreamFlags is still answered with kLoginReply and accepted,
    // but it is logged with the Stream role.
    auto reply = login(client, 0, kStreamFlags);
    ASSERT_TRUE(reply);
    EXPECT_EQ(kLoginReply, reply->type);
    EXPECT_EQ(0u, OvraTestLink::u32(reply->payload, 28));
    const auto logged = server->log().waitForRecord(0, kLogin, 10s);
    ASSERT_TRUE(logged);
    EXPECT_EQ(ovrasim::OvraSimRole::Stream, logged->role);
}

TEST(OvraSimLogin, CredentialsAreCheckedWhenConfigured)
{
    struct Case
    {
        const char* login;
        const char* password;
        uint32_t result;
    };
    const Case cases[] = {
        {"operator", "secret", 0},
        {"operator", "wrong", 1},
        {"intruder", "secret", 1},
        {"", "", 1},
    };
    OvraSimConfig config = quietConfig();
    // With checkCredentials set, a mismatch in either login or password gives result 1, as the
    // cases above expect.
    config.checkCredentials = true;
    config.login = "operator";
    config.password = "secret";
    auto server = startServer(config);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.login) + "/" + c.password);
        for (int link : {0, 1}) {
            OvraTestLink client(uint16_t(server->port() + link));
            if (link == 0)
                client.send(kLogin, OvraTestLink::loginRecord(c.login, c.password, kMainFlags));
            else
                client.send(kEventLogin, OvraTestLink::eventLoginRecord(c.login, c.password));
            // The login reply is the first record on a new connection, so read takes it on either
            // link.
            auto reply = client.read();
            ASSERT_TRUE(reply);
            EXPECT_EQ(c.result, OvraTestLink::u32(reply->payload, 28));
        }
    }
}

TEST(OvraSimLogin, ServerNameFillsItsFieldWithoutTerminatorWhenLong)
{
    OvraSimConfig config = quietConfig();
    // 35 characters is more than the 30-byte name field holds.
    config.serverName = std::string(35, 'N');
    auto server = startServer(config);
    OvraTestLink client(server->port());
    auto reply = login(client, 0);
    ASSERT_TRUE(reply);
    ASSERT_EQ(68u, reply->payload.size());
    // Bytes 36 to 65 are all 'N', so the name fills its field with no terminator; bytes 66 and 67
    // after it stay zero.
    for (size_t i = 36; i < 66; ++i)
        EXPECT_EQ('N', reply->payload[i]) << i;
    EXPECT_EQ(0, reply->payload[66]);
    EXPECT_EQ(0, reply->payload[67]);
}

TEST(OvraSimLogin, ShortLoginRecordsAreIgnored)
{
    // A login record without its flags byte gets no reply; the next full one does.
    auto server = startServer(quietConfig());
    OvraTestLink client(server->port());
    // The event login record is the main one without the flags byte (60 bytes, checked below), so
    // sent as kLogin it is too short.
    client.send(kLogin, OvraTestLink::eventLoginRecord("operator", "secret"));
    client.send(kLogin, OvraTestLink::loginRecord("operator", "secret", kMainFlags));
    auto reply = client.read();
    ASSERT_TRUE(reply);
    EXPECT_EQ(kLoginReply, reply->type);
    // The three entries are the connection's Opened and the two login records, so both records are
    // logged before records() reads them.
    ASSERT_TRUE(server->log().waitFor([](const auto& e) { return e.size() >= 3; }, 10s));
    const auto records = server->log().records(0, kLogin);
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(60u, records[0].payload.size());
    // The short record is logged but gets no role; the full one makes the connection Main.
    EXPECT_EQ(ovrasim::OvraSimRole::Unknown, records[0].role);
    EXPECT_EQ(ovrasim::OvraSimRole::Main, records[1].role);
}
