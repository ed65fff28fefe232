/*
 * Tests the client message socket from QMsgSocketFactory against RawPeer, a plain TCP end that
 * reads and writes the wire bytes itself. It covers framing of incoming bytes however they are
 * split, and the order and format of outgoing frames. It also covers the send buffer's limits, the
 * frame length limit, state reports and error texts, keep-alive, byte counters and the per-frame
 * deadline. Every call into the socket runs on the network thread through net.call, and the
 * Recorder observer collects states, frames and the threads that reported them. connectPeer is the
 * usual start: create, connect, accept on the peer, then wait for Connected.
 */
#include "NetTestSupport.h"

#include "QMsgSocket.h"
#include "QMsgSocketFactory.h"

#include <atomic>

using namespace nettest;

namespace {

class MsgSocketTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        net.call([this] {
            if (socket)
                socket->close();
            socket.reset();
            return 0;
        });
    }

    void create(int id, quint32 maxFrameLength = QMsgSocket::kDefaultMaxFrameLength)
    {
        // The limit is set on the factory before create, so the new socket takes it.
        factory.setMaxFrameLength(maxFrameLength);
        net.call([&] {
            IfMsgSocket* created = nullptr;
            EXPECT_TRUE(factory.create(id, &recorder, &created, false));
            socket.adopt(created);
            return 0;
        });
    }

    void connectTo(quint16 port)
    {
        net.call([&] {
            socket->connect("127.0.0.1", port);
            return 0;
        });
    }

    // Creates the socket and connects it to `peer`.
    void connectPeer(RawPeer& peer, int id = 1, quint32 maxFrameLength = QMsgSocket::kDefaultMaxFrameLength)
    {
        create(id, maxFrameLength);
        connectTo(peer.port());
        // The peer must accept before the socket can report Connected.
        ASSERT_TRUE(peer.accept());
        ASSERT_TRUE(recorder.waitForState(IfMsgSocket::Connected));
    }

    // Lets the network thread finish what is queued now.
    void drain()
    {
        // Each call waits for the network thread to run what was queued before it, so reports
        // caused by earlier work have arrived.
        for (int i = 0; i < 3; ++i)
            net.call([] { return 0; });
    }

    int socketState()
    {
        return net.call([this] { return socket->state(); });
    }

    std::string socketError()
    {
        return net.call([this] { return std::string(socket->errorText()); });
    }

    NetThread net;
    Recorder recorder;
    QMsgSocketFactory factory{net.context()};
    QIfPtr<IfMsgSocket> socket;
};

struct FramingCase
{
    const char* name;
    std::vector<Frame> frames;
    // std::string::npos writes the whole byte stream at once.
    size_t piece;  // the peer writes the byte stream in pieces of this size
};

void PrintTo(const FramingCase& c, std::ostream* out)
{
    *out << c.name;
}


class MsgSocketFraming : public MsgSocketTest, public ::testing::WithParamInterface<FramingCase>
{
};

TEST_P(MsgSocketFraming, DeliversEveryFrameWholeAndInOrder)
{
    const FramingCase& c = GetParam();
    RawPeer peer;
    connectPeer(peer, 42);
    peer.write(encode(c.frames), c.piece);

    ASSERT_TRUE(recorder.waitForFrames(c.frames.size()));
    EXPECT_EQ(c.frames, recorder.frames());
    for (const auto& entry : recorder.framesWithIds())
        EXPECT_EQ(42, entry.first);
    EXPECT_EQ((std::vector<int>{IfMsgSocket::Connecting, IfMsgSocket::Connected}), recorder.states());
    // Every observer call happened on the network thread.
    for (std::thread::id thread : recorder.threads())
        EXPECT_EQ(net.threadId(), thread);
}

INSTANTIATE_TEST_SUITE_P(
    Segments, MsgSocketFraming,
    ::testing::Values(
        FramingCase{"HeaderAndPayloadByteByByte", {{7, pattern(20, 1)}}, 1},
        FramingCase{"LargePayloadOverManySegments", {{0x01020304, pattern(200000, 2)}}, 1400},
        FramingCase{"SeveralFramesInOneSegment",
                    {{1, "a"}, {2, ""}, {0xFFFFFFFF, pattern(300, 3)}, {4, pattern(5000, 4)}},
                    std::string::npos},
        FramingCase{"FrameBoundariesInsideSegments",
                    {{10, ""}, {11, pattern(1, 5)}, {12, pattern(9, 6)}, {13, pattern(300, 7)}, {14, pattern(3000, 8)}},
                    7},
        FramingCase{"EmptyFramesBackToBack", {{5, ""}, {6, ""}, {7, "z"}}, 3}),
    [](const ::testing::TestParamInfo<FramingCase>& info) { return std::string(info.param.name); });

TEST_F(MsgSocketTest, FramesSentWhileConnectingGoOutInOrderInTheWireFormat)
{
    RawPeer peer;
    const std::vector<Frame> frames = {{0x11223344, pattern(10, 1)}, {2, ""}, {3, pattern(70000, 3)}};
    create(1);
    // Frames sent before the connection exists are queued; the state read in the same call shows
    // the socket was still Connecting.
    const int stateWhenSent = net.call([&] {
        socket->connect("127.0.0.1", peer.port());
        for (const Frame& frame : frames)
            EXPECT_TRUE(socket->send(frame.type, frame.payload.data(), quint32(frame.payload.size())));
        return socket->state();
    });
    EXPECT_EQ(IfMsgSocket::Connecting, stateWhenSent);

    ASSERT_TRUE(peer.accept());
    const std::string expected = encode(frames);
    std::string received;
    ASSERT_TRUE(peer.read(&received, expected.size()));
    EXPECT_EQ(expected, received) << "type and length little-endian, payload right after";
}

TEST_F(MsgSocketTest, TrafficThatWrapsTheSendBufferArrivesWholeAndInOrder)
{
    // About 28 MiB through the 4 MiB buffer; the peer reads only once the
    // buffer has refused a frame, so the regions wrap while partly drained.
    const size_t sizes[] = {1000, 300000, 1048579, 17, 700001, 65536, 0};
    std::vector<Frame> frames;
    // 84 frames are 12 passes over the seven sizes, and frame i carries a pattern seeded by i, so
    // a misplaced frame differs.
    for (unsigned i = 0; i < 84; ++i)
        frames.push_back({i, pattern(sizes[i % 7], i)});

    RawPeer peer;
    connectPeer(peer);
    std::atomic<bool> refused{false};
    size_t sent = 0;
    // Runs on the network thread. When send refuses a frame, pump posts itself again so sending
    // resumes once the buffer drains, and sets refused so the test thread starts reading.
    std::function<void()> pump = [&] {
        while (sent < frames.size()) {
            const Frame& frame = frames[sent];
            if (!socket->send(frame.type, frame.payload.data(), quint32(frame.payload.size()))) {
                refused = true;
                boost::asio::post(net.context(), pump);
                return;
            }
            ++sent;
        }
    };
    boost::asio::post(net.context(), pump);
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (!refused && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(refused) << "the send buffer never filled";

    // The peer starts reading only now, and every frame must come out in send order.
    for (size_t i = 0; i < frames.size(); ++i) {
        Frame received;
        ASSERT_TRUE(peer.readFrame(&received)) << "frame " << i;
        ASSERT_EQ(frames[i], received) << "frame " << i;
    }
    EXPECT_EQ(IfMsgSocket::Connected, socketState());
}

TEST_F(MsgSocketTest, SendRefusesAFrameLargerThanTheBufferAndKeepsTheConnection)
{
    RawPeer peer;
    connectPeer(peer);
    // A frame takes 8 header bytes (type and length), so kCapacity - 8 is the largest payload that
    // fits; one byte more is refused.
    const std::string largest(QMsgSendBuffer::kCapacity - 8, 'L');
    const bool tooLarge = net.call([&] { return socket->send(1, largest.data(), quint32(largest.size() + 1)); });
    // The send after the refusal still succeeds, so a refusal does not end the connection.
    const bool fits = net.call([&] { return socket->send(2, largest.data(), quint32(largest.size())); });
    EXPECT_FALSE(tooLarge);
    EXPECT_TRUE(fits);
    Frame received;
    ASSERT_TRUE(peer.readFrame(&received));
    EXPECT_EQ(2u, received.type);
    EXPECT_EQ(largest.size(), received.payload.size());
}

struct LimitCase
{
    const char* name;
    quint32 limit;
    quint32 announced;
    bool accepted;
};

void PrintTo(const LimitCase& c, std::ostream* out)
{
    *out << c.name;
}


class MsgSocketLengthLimit : public MsgSocketTest, public ::testing::WithParamInterface<LimitCase>
{
};

TEST_P(MsgSocketLengthLimit, LengthAboveTheLimitIsASocketError)
{
    const LimitCase& c = GetParam();
    RawPeer peer;
    // The limit reaches the socket through the factory in connectPeer.
    connectPeer(peer, 1, c.limit);
    if (c.accepted) {
        // A frame exactly at the limit is delivered, and the following frame shows that the stream
        // goes on.
        peer.write(encode({{9, pattern(c.announced, 9)}, {10, "next"}}));
        ASSERT_TRUE(recorder.waitForFrames(2));
        EXPECT_EQ(c.announced, recorder.frames()[0].payload.size());
        EXPECT_EQ(IfMsgSocket::Connected, socketState());
        return;
    }
    // Only the header: the socket must not wait for, or allocate, the payload.
    const quint32 header[2] = {qToLittleEndian(9u), qToLittleEndian(c.announced)};
    // The 8-byte header, type and length each a little-endian 32-bit value, with no payload after
    // it.
    peer.write(std::string(reinterpret_cast<const char*>(header), 8));
    ASSERT_TRUE(recorder.waitForState(IfMsgSocket::Error));
    EXPECT_TRUE(recorder.frames().empty());
    // The error text names both the announced length and the limit.
    EXPECT_EQ("Frame length " + std::to_string(c.announced) + " exceeds the limit of " + std::to_string(c.limit)
                  + " bytes",
              socketError());
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, MsgSocketLengthLimit,
    ::testing::Values(LimitCase{"AtTheLimit", 1024, 1024, true},
                      LimitCase{"OneAboveTheLimit", 1024, 1025, false},
                      LimitCase{"DefaultLimitIs64MiB", QMsgSocket::kDefaultMaxFrameLength,
                                QMsgSocket::kDefaultMaxFrameLength + 1, false},
                      LimitCase{"LargestLength", QMsgSocket::kDefaultMaxFrameLength, 0xFFFFFFFFu, false}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST_F(MsgSocketTest, PeerCloseIsAnErrorWithTheEndOfStreamText)
{
    RawPeer peer;
    connectPeer(peer);
    peer.close();
    ASSERT_TRUE(recorder.waitForState(IfMsgSocket::Error));
    // 1, 2 and 4 are Connecting, Connected and Error, the sequence the framing test states by
    // name.
    EXPECT_EQ((std::vector<int>{1, 2, 4}), recorder.states());
    EXPECT_EQ(boost::system::error_code(boost::asio::error::eof).message(), socketError());
}

// A peer that died without a word is found by the system's probes.
TEST_F(MsgSocketTest, AConnectedSocketProbesAnIdlePeer)
{
    RawPeer peer;
    connectPeer(peer);
    const KeepAlive expected{1, QMsgSocket::kKeepAliveIdleSeconds, QMsgSocket::kKeepAliveIntervalSeconds,
                             QMsgSocket::kKeepAliveProbes};
    // The connected socket carries the same keep-alive settings the server test checks on accepted
    // sockets.
    EXPECT_EQ(expected, net.call([this] {
        return keepAliveOf(static_cast<QMsgSocket*>(socket.get())->tcpSocket().native_handle());
    }));
}

// What a user of the socket reads to see that a long frame is still coming.
TEST_F(MsgSocketTest, BytesAreCountedWhileAFrameIsStillArrivingOrLeaving)
{
    RawPeer peer;
    connectPeer(peer);
    const auto counts = [this] {
        return net.call([this] {
            auto* raw = static_cast<QMsgSocket*>(socket.get());
            return std::make_pair(raw->receivedBytes(), raw->sentBytes());
        });
    };
    EXPECT_EQ(std::make_pair(quint64(0), quint64(0)), counts());

    // Half a frame: nothing is delivered, but its bytes are counted.
    const std::string bytes = encode({{7, pattern(1000, 3)}});
    // 508 bytes are the 8-byte header and half of the 1000-byte payload.
    peer.write(bytes.substr(0, 508));
    // The received count reaches 508 even though no frame is complete.
    EXPECT_TRUE(nettest::waitFor([&] { return counts().first == 508; })) << counts().first;
    EXPECT_TRUE(recorder.frames().empty());
    peer.write(bytes.substr(508));
    ASSERT_TRUE(recorder.waitForFrames(1));
    EXPECT_EQ(quint64(bytes.size()), counts().first);

    // What is queued ends 11 bytes on; once out, the sent count is there.
    EXPECT_EQ(quint64(11), net.call([this] {
        socket->send(9, "abc", 3);
        return static_cast<QMsgSocket*>(socket.get())->queuedBytes();
    }));
    Frame frame;
    ASSERT_TRUE(peer.readFrame(&frame));
    // Once the peer has read the frame, the sent count equals the 11 queued bytes.
    EXPECT_EQ(std::make_pair(quint64(bytes.size()), quint64(11)), counts());
}

TEST_F(MsgSocketTest, RefusedConnectionIsAnErrorWithTheSystemText)
{
    create(1);
    connectTo(closedPort());
    ASSERT_TRUE(recorder.waitForState(IfMsgSocket::Error));
    // Without a connection, the socket goes from Connecting straight to Error.
    EXPECT_EQ((std::vector<int>{1, 4}), recorder.states());
    EXPECT_EQ(boost::system::error_code(boost::asio::error::connection_refused).message(), socketError());
}

TEST_F(MsgSocketTest, CloseReportsClosedOnceAndNothingAfter)
{
    RawPeer peer;
    connectPeer(peer);
    net.call([this] {
        // The second close adds no report: the states end with a single 3.
        socket->close();
        socket->close();
        return 0;
    });
    // The peer sees the stream end.
    EXPECT_TRUE(peer.readEof());
    drain();
    EXPECT_EQ((std::vector<int>{1, 2, 3}), recorder.states());
    // The aborted read of the closed stream sets the error state silently.
    EXPECT_EQ(IfMsgSocket::Error, socketState());
}

// close comes right after connect, in the same network-thread call, before the address is
// resolved.
TEST_F(MsgSocketTest, CloseDuringResolutionIgnoresTheResult)
{
    RawPeer peer;
    create(1);
    net.call([&] {
        socket->connect("127.0.0.1", peer.port());
        socket->close();
        return 0;
    });
    // Waits 300 ms for a connection that must not come.
    EXPECT_FALSE(peer.accept(300ms)) << "the resolved address must not be connected";
    drain();
    // Only Connecting and Closed are reported.
    EXPECT_EQ((std::vector<int>{1, 3}), recorder.states());
}

TEST_F(MsgSocketTest, DisconnectShutsTheStreamDownThenCloses)
{
    RawPeer peer;
    connectPeer(peer);
    net.call([this] {
        socket->disconnect();
        return 0;
    });
    EXPECT_TRUE(peer.readEof());
    // The states match close's sequence, ending with a single Closed.
    EXPECT_EQ((std::vector<int>{1, 2, 3}), recorder.states());
}

// disconnect on a socket that never connected stays Idle and drops the observer. A later connect
// works at the wire level, but nothing is reported.
TEST_F(MsgSocketTest, DisconnectOfANeverConnectedSocketOnlyDropsTheObserver)
{
    RawPeer peer;
    create(1);
    net.call([this] {
        socket->disconnect();
        return 0;
    });
    EXPECT_EQ(IfMsgSocket::Idle, socketState());
    connectTo(peer.port());
    ASSERT_TRUE(peer.accept());
    peer.write(encode({{1, "x"}}));
    drain();
    EXPECT_TRUE(recorder.states().empty());
    EXPECT_TRUE(recorder.frames().empty());
}

TEST_F(MsgSocketTest, ReconnectAfterAPartWrittenFrameStartsWithAWholeFrame)
{
    // The first peer never reads: the write of the first region stops part
    // way. Its unsent rest must not open the next connection's stream.
    RawPeer stalled;
    connectPeer(stalled);
    const std::string big(1 << 20, 'b');
    net.call([&] {
        // Sends 1 MiB frames until the buffer refuses one, while the peer reads nothing.
        while (socket->send(1, big.data(), quint32(big.size()))) {
        }
        return 0;
    });

    RawPeer fresh;
    net.call([&] {
        socket->close();
        // close dropped the observer, so it is set again; id 7 tells the new connection's reports
        // apart from id 1's.
        socket->setObserver(&recorder, 7);
        socket->connect("127.0.0.1", fresh.port());
        EXPECT_TRUE(socket->send(99, "fresh", 5));
        return 0;
    });
    ASSERT_TRUE(fresh.accept());
    Frame received;
    ASSERT_TRUE(fresh.readFrame(&received));
    EXPECT_EQ((Frame{99, "fresh"}), received);
    // The old connection reports Connecting, Connected, Closed under id 1, and the new one
    // Connecting, Connected under id 7.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}, {7, 1}, {7, 2}}), recorder.statesWithIds());
}

// A peer that stalls in a frame: half of it and then nothing, or one byte
// at a time for longer than the deadline. Either ends the stream at the
// deadline; the next connect starts afresh.
struct StallCase
{
    const char* name;
    size_t piece;
    std::chrono::milliseconds pause;
};

void PrintTo(const StallCase& c, std::ostream* out)
{
    *out << c.name;
}

class MsgSocketRecordTimeout : public MsgSocketTest, public ::testing::WithParamInterface<StallCase>
{
protected:
    // Deadline for completing one frame, in milliseconds.
    static constexpr qint64 kTimeoutMs = 1000;

    void setTimeout()
    {
        net.call([this] {
            // Set after connecting, on the concrete socket, since the interface does not offer it.
            static_cast<QMsgSocket*>(socket.get())->setRecordTimeout(kTimeoutMs);
            return 0;
        });
    }
};

TEST_P(MsgSocketRecordTimeout, AFrameNotCompleteByTheDeadlineEndsTheStream)
{
    const StallCase& c = GetParam();
    RawPeer peer;
    connectPeer(peer);
    setTimeout();
    // A whole frame first: the deadline belongs to each frame, not to the
    // connection.
    peer.write(encode({{1, "whole"}}));
    ASSERT_TRUE(recorder.waitForFrames(1));

    const std::string bytes = encode({{7, pattern(1000, 3)}});
    try {
        // Sends the first 20 bytes of a 1008-byte frame. With npos they go at once and then
        // nothing follows. With one byte per 100 ms, 20 bytes take about 2 s, twice the 1000 ms
        // deadline.
        peer.write(bytes.substr(0, 20), c.piece, c.pause);
    } catch (const boost::system::system_error&) {
        // The client closed while the peer was still trickling.
    }
    ASSERT_TRUE(recorder.waitForState(IfMsgSocket::Error));
    EXPECT_EQ((std::vector<int>{IfMsgSocket::Connecting, IfMsgSocket::Connected, IfMsgSocket::Error}),
              recorder.states());
    EXPECT_EQ("No complete frame within 1000 ms", socketError());
    EXPECT_EQ(1u, recorder.frames().size());
    // The timeout flag marks why the stream ended.
    EXPECT_TRUE(net.call([this] { return static_cast<QMsgSocket*>(socket.get())->recordTimedOut(); }));
    EXPECT_TRUE(peer.readEof());

    // Connected again, the socket reads whole frames as before.
    RawPeer next;
    connectTo(next.port());
    ASSERT_TRUE(next.accept());
    next.write(encode({{2, "again"}}));
    ASSERT_TRUE(recorder.waitForFrames(2));
    EXPECT_EQ((Frame{2, "again"}), recorder.frames()[1]);
    // A new connect clears the flag.
    EXPECT_FALSE(net.call([this] { return static_cast<QMsgSocket*>(socket.get())->recordTimedOut(); }));
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, MsgSocketRecordTimeout,
    ::testing::Values(StallCase{"HalfAFrameThenSilence", std::string::npos, std::chrono::milliseconds(0)},
                      StallCase{"OneByteAtATime", 1, std::chrono::milliseconds(100)}),
    [](const ::testing::TestParamInfo<StallCase>& info) { return std::string(info.param.name); });

// Silence between whole frames is no stall, and frames that each arrive
// within the deadline pass however long the connection lasts.
TEST_F(MsgSocketRecordTimeout, SilenceBetweenWholeFramesKeepsTheConnection)
{
    RawPeer peer;
    connectPeer(peer);
    setTimeout();
    peer.write(encode({{1, "a"}}));
    ASSERT_TRUE(recorder.waitForFrames(1));
    // Three deadlines of silence with no frame in progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * kTimeoutMs));
    // Each frame in two pieces, a tenth of the deadline apart.
    for (int i = 0; i < 4; ++i)
        peer.write(encode({{quint32(2 + i), pattern(100, i)}}), 60, std::chrono::milliseconds(kTimeoutMs / 10));
    ASSERT_TRUE(recorder.waitForFrames(5));
    drain();
    EXPECT_EQ(IfMsgSocket::Connected, socketState());
    EXPECT_EQ((std::vector<int>{IfMsgSocket::Connecting, IfMsgSocket::Connected}), recorder.states());
}

// Like the server factory, the socket factory refuses TLS and a null out pointer.
TEST_F(MsgSocketTest, FactoryRefusesTlsAndANullOut)
{
    net.call([this] {
        IfMsgSocket* out = nullptr;
        EXPECT_FALSE(factory.create(1, &recorder, &out, true));
        EXPECT_EQ(nullptr, out);
        EXPECT_FALSE(factory.create(1, &recorder, nullptr, false));
        return 0;
    });
}

TEST(MsgSocketThreadCheck, CallsOutsideTheNetworkThreadAbort)
{
#if !defined(KOV_THREAD_CHECKS)
    GTEST_SKIP() << "thread checks are off in this build";
#else
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    NetThread net;
    QMsgSocketFactory factory(net.context());
    QIfPtr<IfMsgSocket> socket;
    net.call([&] {
        IfMsgSocket* created = nullptr;
        // No observer: this test only checks the thread check on calls.
        factory.create(1, nullptr, &created, false);
        socket.adopt(created);
        return 0;
    });
    EXPECT_DEATH(socket->send(1, "x", 1), "QMsgSocket::send called outside the network thread");
    EXPECT_DEATH(socket->close(), "QMsgSocket::close called outside the network thread");
    EXPECT_DEATH(
        {
            IfMsgSocket* other = nullptr;
            factory.create(2, nullptr, &other, false);
        },
        "QMsgSocketFactory::create called outside the network thread");
    // The socket is released on the network thread, where its destruction is allowed.
    net.call([&] {
        socket.reset();
        return 0;
    });
#endif
}

} // namespace
