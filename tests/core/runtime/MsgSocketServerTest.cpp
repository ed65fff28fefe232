/*
 * Tests the message server from QMsgServerFactory on a real network thread. It covers listening on
 * a free port and numbering accepted sockets, frames in both directions, and keep-alive on
 * accepted sockets. It also covers listen failures and their error texts, close, and a TLS round
 * trip. Every call into a server or socket goes through net.call, which runs the lambda on the
 * network thread and returns its result. The fixture has two Recorder observers, one for the
 * server and one for the sockets it accepts. TearDown closes the server and every accepted socket
 * on the network thread while both recorders still exist.
 */
#include "NetTestSupport.h"

#include "QMsgServer.h"
#include "QMsgServerFactory.h"
#include "QMsgSocket.h"

#include <boost/asio/ssl/context.hpp>

#include <openssl/evp.h>
#include <openssl/x509.h>


using namespace nettest;

namespace {

class MsgServerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        net.call([this] {
            // Empty when a test never created a server, as the factory refusal test does.
            if (server)
                server->close();
            server.reset();
            // The server observer holds the accepted sockets; they must be
            // closed before the recorders they report to go away.
            for (auto& entry : events.takeAccepted())
                entry.second->close();
            for (auto& entry : sockets.takeAccepted())
                entry.second->close();
            return 0;
        });
    }

    // Creates the server on the network thread with the given id, reporting server events to
    // events and socket events to sockets; the last argument false asks for no TLS, which the
    // factory refuses.
    void create(int id)
    {
        net.call([&] {
            IfMsgServer* created = nullptr;
            EXPECT_TRUE(factory.create(id, &events, &sockets, &created, false));
            server.adopt(created);
            return 0;
        });
    }

    // Listens on a port nobody uses; a port taken in between is tried again.
    // A null address listens on every IPv4 address.
    quint16 listenOnFreePort(const char* address = "127.0.0.1")
    {
        // closedPort finds a port that was free when checked, but another process can take it
        // before listen, so a few fresh ports are tried.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const quint16 port = closedPort();
            // A null address selects the overload that takes only the port.
            const bool ok = net.call([&] { return address ? server->listen(address, port) : server->listen(port); });
            if (ok)
                return port;
        }
        // Records the failure but returns 0; callers that need a port check it.
        ADD_FAILURE() << "no free port to listen on";
        return 0;
    }

    NetThread net;
    Recorder events;   // the server observer
    Recorder sockets;  // the observer of the accepted sockets
    // Built on the network thread's context, so what it creates runs on that thread.
    QMsgServerFactory factory{net.context()};
    QIfPtr<IfMsgServer> server;
};

TEST_F(MsgServerTest, AcceptedSocketsAreNumberedInOrderAndFramesTravelBothWays)
{
    // Server id 5 appears in the server events as "state 5 …" and "connection 5 n".
    create(5);
    const quint16 port = listenOnFreePort();
    EXPECT_EQ(port, net.call([this] { return server->port(); }));
    EXPECT_EQ((std::vector<int>{IfMsgServer::Listening}), events.states());

    RawPeer peers[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(peers[i].connect(port));
        // Waiting for each accept before the next connect makes accept order follow the peer
        // order.
        ASSERT_TRUE(events.waitForAccepted(size_t(i) + 1));
    }
    // Each socket reports connected to the socket observer before the server
    // observer hears of it.
    EXPECT_EQ((std::vector<std::string>{"state 1 2", "state 2 2", "state 3 2"}), sockets.events());
    // Accepted sockets are numbered 1, 2, 3 in accept order. Each reports state 2, which is
    // Connected, as the socket tests' sequence {1, 2, 4} shows. The server reports state 1,
    // Listening, and then one connection per socket.
    EXPECT_EQ((std::vector<std::string>{"state 5 1", "connection 5 1", "connection 5 2", "connection 5 3"}),
              events.events());

    for (int i = 0; i < 3; ++i)
        peers[i].write(encode({{quint32(100 + i), pattern(size_t(i) * 1000, unsigned(i))}}));
    ASSERT_TRUE(sockets.waitForFrames(3));
    // Socket n must carry type 99 + n, that is peer n - 1's frame. For example, socket 1 carries
    // type 100 with an empty payload, which proves the numbering follows connect order.
    for (const auto& entry : sockets.framesWithIds())
        EXPECT_EQ(entry.second, (Frame{quint32(99 + entry.first), pattern(size_t(entry.first - 1) * 1000, unsigned(entry.first - 1))}));

    // Moves the accepted sockets out of the recorder; this test closes them itself at the end.
    auto accepted = events.takeAccepted();
    // Accepted connections probe an idle peer as connected ones do.
    const KeepAlive expected{1, QMsgSocket::kKeepAliveIdleSeconds, QMsgSocket::kKeepAliveIntervalSeconds,
                             QMsgSocket::kKeepAliveProbes};
    for (auto& entry : accepted) {
        EXPECT_EQ(expected, net.call([&] {
            // The cast to QMsgSocket reaches the TCP socket, whose native handle keepAliveOf reads
            // the options from.
            return keepAliveOf(static_cast<QMsgSocket*>(entry.second.get())->tcpSocket().native_handle());
        }));
    }
    // accepted[1] is the second socket, so its reply must reach peers[1].
    net.call([&] { return accepted[1].second->send(7, "back", 4); });
    Frame reply;
    ASSERT_TRUE(peers[1].readFrame(&reply));
    EXPECT_EQ((Frame{7, "back"}), reply);
    // The sockets are closed on the network thread before the vector that holds them is cleared.
    net.call([&] {
        for (auto& entry : accepted)
            entry.second->close();
        accepted.clear();
        return 0;
    });
}

// Every address of 127.0.0.0/8 reaches this machine, so 127.0.0.2 tells a
// listener on every IPv4 address from one on 127.0.0.1 alone.
struct ListenScope
{
    const char* name;
    const char* address; // null: listen(port)
    bool reachableElsewhere;
};

void PrintTo(const ListenScope& c, std::ostream* out)
{
    *out << c.name;
}

class MsgServerListenScope : public MsgServerTest, public ::testing::WithParamInterface<ListenScope>
{
};

TEST_P(MsgServerListenScope, ReachesWhatItListensOn)
{
    const ListenScope& c = GetParam();
    create(1);
    const quint16 port = listenOnFreePort(c.address);
    // The probe uses its own io_context and connects synchronously from the test thread.
    boost::asio::io_context context;
    tcp::socket probe(context);
    boost::system::error_code error;
    probe.connect(tcp::endpoint(boost::asio::ip::make_address_v4("127.0.0.2"), port), error);
    if (c.reachableElsewhere)
        EXPECT_FALSE(error) << error.message();
    else
        EXPECT_EQ(boost::asio::error::connection_refused, error);
    // Closed before the same socket object is used for a second connect.
    probe.close();
    probe.connect(tcp::endpoint(boost::asio::ip::address_v4::loopback(), port), error);
    EXPECT_FALSE(error) << error.message();
    EXPECT_TRUE(events.waitForAccepted(c.reachableElsewhere ? 2 : 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, MsgServerListenScope,
                         ::testing::Values(ListenScope{"EveryIpv4Address", nullptr, true},
                                           ListenScope{"LoopbackOnly", "127.0.0.1", false}),
                         [](const ::testing::TestParamInfo<ListenScope>& info) { return std::string(info.param.name); });

TEST_F(MsgServerTest, ListenOnANamedIpv6Address)
{
    // The test is skipped where no IPv6 socket can be opened or bound to ::1; port 0 lets the
    // system pick any port for this check.
    boost::asio::io_context context;
    boost::system::error_code error;
    tcp::acceptor check(context);
    check.open(tcp::v6(), error);
    if (!error)
        check.bind(tcp::endpoint(boost::asio::ip::address_v6::loopback(), 0), error);
    if (error)
        GTEST_SKIP() << "no IPv6 loopback here";
    check.close();

    create(1);
    const quint16 port = listenOnFreePort("::1");
    tcp::socket client(context);
    client.connect(tcp::endpoint(boost::asio::ip::address_v6::loopback(), port), error);
    ASSERT_FALSE(error);
    EXPECT_TRUE(events.waitForAccepted(1));
}

struct ListenFailure
{
    const char* name;
    const char* address;  // null: listen(port)
    bool portInUse;
    // The error whose message() must equal the server's errorText.
    boost::system::error_code expected;
};

void PrintTo(const ListenFailure& c, std::ostream* out)
{
    *out << c.name;
}


class MsgServerListenFailure : public MsgServerTest, public ::testing::WithParamInterface<ListenFailure>
{
};

TEST_P(MsgServerListenFailure, FailsWithTheErrorStateAndTheSystemText)
{
    const ListenFailure& c = GetParam();
    RawPeer holder;  // its acceptor holds a port on 127.0.0.1
    // Either the port the holder keeps open, or one that was free when checked.
    const quint16 port = c.portInUse ? holder.port() : closedPort();
    create(1);
    const bool ok = net.call([&] { return c.address ? server->listen(c.address, port) : server->listen(port); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(IfMsgServer::Error, net.call([this] { return server->state(); }));
    // errorText must be the system's text for the expected error.
    EXPECT_EQ(c.expected.message(), net.call([this] { return std::string(server->errorText()); }));
    EXPECT_EQ((std::vector<int>{IfMsgServer::Error}), events.states());

    // The failed listen left nothing open: the server can listen again.
    EXPECT_NE(0, listenOnFreePort());
    // States accumulate in the recorder: the Error from the failed listen, then Listening.
    EXPECT_EQ((std::vector<int>{IfMsgServer::Error, IfMsgServer::Listening}), events.states());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MsgServerListenFailure,
    ::testing::Values(
        ListenFailure{"PortInUse", nullptr, true, boost::asio::error::address_in_use},
        ListenFailure{"NamedAddressPortInUse", "127.0.0.1", true, boost::asio::error::address_in_use},
        ListenFailure{"NotAnAddress", "no.such.address", false,
                      boost::system::error_code(EINVAL, boost::system::system_category())}),
    [](const ::testing::TestParamInfo<ListenFailure>& info) { return std::string(info.param.name); });

// A second listen on a listening server fails with already_open, and the first listener keeps
// accepting.
TEST_F(MsgServerTest, ListenWhileListeningFailsAndKeepsTheListener)
{
    create(3);
    const quint16 port = listenOnFreePort();
    EXPECT_FALSE(net.call([this] { return server->listen(closedPort()); }));
    EXPECT_EQ(boost::system::error_code(boost::asio::error::already_open).message(),
              net.call([this] { return std::string(server->errorText()); }));
    RawPeer peer;
    ASSERT_TRUE(peer.connect(port));
    EXPECT_TRUE(events.waitForAccepted(1));
}

TEST_F(MsgServerTest, CloseReportsClosedAndDropsBothObservers)
{
    create(2);
    const quint16 port = listenOnFreePort();
    net.call([this] {
        server->close();
        return 0;
    });
    RawPeer late;
    // After close, the port no longer accepts connections.
    EXPECT_FALSE(late.connect(port));
    // Empty calls let anything the close queued on the network thread run before the reports are
    // checked.
    for (int i = 0; i < 3; ++i)
        net.call([] { return 0; });
    EXPECT_EQ((std::vector<int>{IfMsgServer::Listening, IfMsgServer::Closed}), events.states());
    // Nothing reaches the socket observer, since no connection was accepted.
    EXPECT_TRUE(sockets.events().empty());
}

// The factory refuses the TLS flag and leaves out null; it also refuses a null out pointer.
TEST_F(MsgServerTest, FactoryRefusesTlsAndANullOut)
{
    net.call([this] {
        IfMsgServer* out = nullptr;
        EXPECT_FALSE(factory.create(1, &events, &sockets, &out, true));
        EXPECT_EQ(nullptr, out);
        EXPECT_FALSE(factory.create(1, &events, &sockets, nullptr, false));
        return 0;
    });
}

// A self-signed certificate and key for "localhost", made for the test.
void useSelfSignedCertificate(boost::asio::ssl::context& context)
{
    // An EC key on the P-256 curve, used both as the certificate's public key and to sign it.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    ASSERT_NE(nullptr, key);
    X509* certificate = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Valid from a minute ago to an hour ahead, so the certificate is already valid when the
    // handshake runs.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    // Issuer equal to subject, and signing with the certificate's own key, make the certificate
    // self-signed.
    X509_set_issuer_name(certificate, name);
    ASSERT_GT(X509_sign(certificate, key, EVP_sha256()), 0);
    EXPECT_EQ(1, SSL_CTX_use_certificate(context.native_handle(), certificate));
    EXPECT_EQ(1, SSL_CTX_use_PrivateKey(context.native_handle(), key));
    // The context holds its own references, so the local ones are freed here.
    X509_free(certificate);
    EVP_PKEY_free(key);
}

TEST(MsgSocketTls, FramesTravelBothWaysOverTls)
{
    // The factories have no TLS context; sockets and servers built with one
    // run TLS over the same framing.
    boost::asio::ssl::context serverTls(boost::asio::ssl::context::tls_server);
    useSelfSignedCertificate(serverTls);
    boost::asio::ssl::context clientTls(boost::asio::ssl::context::tls_client);
    // The client does not verify the server, since nothing vouches for the self-signed
    // certificate.
    clientTls.set_verify_mode(boost::asio::ssl::verify_none);

    NetThread net;
    Recorder serverSide;
    Recorder clientSide;
    QIfPtr<QMsgServer> server;
    QIfPtr<QMsgSocket> client;
    quint16 port = 0;
    for (int attempt = 0; attempt < 5 && !port; ++attempt) {
        const quint16 candidate = closedPort();
        net.call([&] {
            // Built directly with the TLS context, which the factory cannot supply. One recorder
            // serves as both server and socket observer, and each attempt makes a new server.
            server = QIfPtr<QMsgServer>(new QMsgServer(net.context(), 1, &serverSide, &serverSide, &serverTls));
            if (server->listen("127.0.0.1", candidate))
                port = candidate;
            return 0;
        });
    }
    ASSERT_NE(0, port);
    const std::string big = pattern(300000, 1);
    net.call([&] {
        client = QIfPtr<QMsgSocket>(new QMsgSocket(net.context(), 9, &clientSide, &clientTls));
        client->connect("127.0.0.1", port);
        client->send(1, "hello", 5);
        // A 300000-byte payload, so the frame spans many reads on the server side.
        client->send(2, big.data(), quint32(big.size()));
        return 0;
    });
    ASSERT_TRUE(serverSide.waitForFrames(2));
    EXPECT_EQ((std::vector<Frame>{{1, "hello"}, {2, big}}), serverSide.frames());

    auto accepted = serverSide.takeAccepted();
    ASSERT_EQ(1u, accepted.size());
    net.call([&] { return accepted[0].second->send(3, "reply", 5); });
    ASSERT_TRUE(clientSide.waitForFrames(1));
    EXPECT_EQ((Frame{3, "reply"}), clientSide.frames()[0]);

    // The client's TLS shutdown ends the stream on the server, which does not
    // answer it but closes; the client's shutdown then ends with that error.
    net.call([&] {
        client->disconnect();
        return 0;
    });
    // The server side reports Error when the client's shutdown ends the stream.
    ASSERT_TRUE(serverSide.waitForState(IfMsgSocket::Error));
    net.call([&] {
        accepted[0].second->close();
        return 0;
    });
    EXPECT_TRUE(clientSide.waitForState(IfMsgSocket::Error));
    EXPECT_EQ(IfMsgSocket::Error, net.call([&] { return client->state(); }));
    net.call([&] {
        // The second close of this socket after the one above; close tolerates a repeat, as the
        // socket tests check.
        accepted[0].second->close();
        accepted.clear();
        server->close();
        server.reset();
        client.reset();
        return 0;
    });
}

} // namespace
