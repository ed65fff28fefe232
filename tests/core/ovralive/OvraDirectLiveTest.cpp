// Direct video streams end to end: streams 0 and 1 of a camera come over
// connections of their own to the simulated recording server, which log in
// by themselves, stay for the close delay after the last viewer left and
// are rebuilt when they fail.

#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfVideoChannel.h"
#include "IfVideoStream.h"
#include "OvraLiveSupport.h"

#include <QElapsedTimer>

#include <chrono>

using namespace ovratest;
using namespace std::chrono_literals;
using ovrasim::OvraSimLogEntry;
using ovrasim::OvraSimRecordLog;

namespace {

constexpr int kDirectCamera = 1;

// The logins of stream connections (record 3 with other flags than the main
// link's) after `afterSeq`.
std::vector<OvraSimLogEntry> streamLogins(const OvraSimRecordLog& log, uint64_t afterSeq = 0)
{
    std::vector<OvraSimLogEntry> out;
    for (const auto& entry : log.records(0, 3))
        if (entry.seq > afterSeq && entry.role == ovrasim::OvraSimRole::Stream)
            out.push_back(entry);
    return out;
}

// Waits for the first stream login after `afterSeq`.
std::optional<OvraSimLogEntry> waitStreamLogin(const OvraSimRecordLog& log, uint64_t afterSeq)
{
    if (!log.waitFor([&](const OvraSimRecordLog::Entries& entries) {
            for (const auto& entry : entries)
                if (entry.seq > afterSeq && entry.isRecord(0, 3) && entry.role == ovrasim::OvraSimRole::Stream)
                    return true;
            return false;
        },
        30s))
        return std::nullopt;
    return streamLogins(log, afterSeq).front();
}

// Waits for a record of the connection, optionally with a first word.
std::optional<OvraSimLogEntry> waitRecord(const OvraSimRecordLog& log, int connection, uint32_t type,
                                          uint64_t afterSeq, std::optional<uint32_t> first = std::nullopt)
{
    std::optional<OvraSimLogEntry> found;
    log.waitFor(
        [&](const OvraSimRecordLog::Entries& entries) {
            for (const auto& entry : entries)
                if (entry.seq > afterSeq && entry.connection == connection && entry.isRecord(-1, type)
                    && (!first || entry.u32(0) == *first)) {
                    found = entry;
                    return true;
                }
            return false;
        },
        30s);
    return found;
}

bool waitClosed(const OvraSimRecordLog& log, int connection)
{
    return log.waitFor(
        [&](const OvraSimRecordLog::Entries& entries) {
            for (const auto& entry : entries)
                if (entry.connection == connection && entry.kind == OvraSimLogEntry::Closed)
                    return true;
            return false;
        },
        30s);
}

class DirectLive : public ::testing::Test
{
protected:
    void start(const QStringList& options)
    {
        m_sim = startSim(liveSimConfig(2));
        m_core = std::make_unique<LiveCore>(options);
        m_core->writeServerList({serverItem("127.0.0.1", m_sim->port(), "op", "pw")});
        ASSERT_TRUE(m_core->connect());
        ASSERT_TRUE(waitUntil([&] { return m_core->serverStates() == QStringList{"OvraSim"}; }));
        m_channel = m_core->object<IfVideoChannel>(QStringLiteral("video.live.0.ovra.001.%1").arg(kDirectCamera));
        ASSERT_TRUE(m_channel);
        ASSERT_EQ(3, m_channel->streamCount());
    }

    void TearDown() override
    {
        m_channel.reset();
        m_core.reset();
        m_sim.reset();
    }

    OvraSimRecordLog& log() { return m_sim->log(); }

    std::unique_ptr<ovrasim::OvraSimServer> m_sim;
    std::unique_ptr<LiveCore> m_core;
    QIfPtr<IfVideoChannel> m_channel;
};

} // namespace

TEST_F(DirectLive, ViewersComingBackWithinTheCloseDelayKeepTheConnection)
{
    start({"-streamCloseDelay", "2"});
    IfVideoStream* stream0 = m_channel->stream(0);
    int viewer = 0;

    // First viewer: a connection of its own logs in and asks for the camera.
    ASSERT_TRUE(stream0->subscribeLive(&viewer, kLiveWidth, kLiveHeight));
    const auto login = waitStreamLogin(log(), 0);
    ASSERT_TRUE(login);
    const int connection = login->connection;
    EXPECT_EQ(0xC0, login->u8(60));
    EXPECT_EQ("op", login->text(0, 30));
    // After the login: video on, the camera, and the camera's frame rate
    // (25 frames per second while none is stored).
    const auto rate = waitRecord(log(), connection, 45, 0);
    ASSERT_TRUE(rate);
    EXPECT_EQ(25, rate->i32(4));
    EXPECT_EQ((std::vector<uint32_t>{3, 11, 13, 45}), recordTypes(log(), connection));
    EXPECT_EQ(1u << kDirectCamera, waitRecord(log(), connection, 13, 0)->u32(0));
    EXPECT_TRUE(waitUntil([&] { return hasLivePictureAfter(stream0, -1); }));

    // Gone and back at once: video off, then on, on the same connection.
    uint64_t mark = log().lastSeq();
    stream0->unsubscribeLive(&viewer);
    ASSERT_TRUE(waitRecord(log(), connection, 11, mark, 0u));
    ASSERT_TRUE(stream0->subscribeLive(&viewer, kLiveWidth, kLiveHeight));
    ASSERT_TRUE(waitRecord(log(), connection, 11, mark, 1u));
    EXPECT_EQ(1u, streamLogins(log()).size());
    const qint64 resumed = lastFrameTime(stream0);
    EXPECT_TRUE(waitUntil([&] { return hasLivePictureAfter(stream0, resumed); }));

    // Gone for the delay: the connection closes.
    QElapsedTimer away;
    away.start();
    stream0->unsubscribeLive(&viewer);
    ASSERT_TRUE(waitClosed(log(), connection));
    EXPECT_GE(away.elapsed(), 1500);

    // Stream 1 asks for the camera with record 41 as well.
    IfVideoStream* stream1 = m_channel->stream(1);
    mark = log().lastSeq();
    ASSERT_TRUE(stream1->subscribeLive(&viewer, kLiveWidth, kLiveHeight));
    const auto second = waitStreamLogin(log(), mark);
    ASSERT_TRUE(second);
    const auto setup = waitRecord(log(), second->connection, 41, mark);
    ASSERT_TRUE(setup);
    ASSERT_TRUE(waitRecord(log(), second->connection, 45, mark));
    EXPECT_EQ((std::vector<int32_t>{kDirectCamera, 1, 0, 0}),
              (std::vector<int32_t>{setup->i32(0), setup->i32(4), setup->i32(8), setup->i32(12)}));
    EXPECT_EQ((std::vector<uint32_t>{3, 11, 13, 41, 45}), recordTypes(log(), second->connection));
    EXPECT_TRUE(waitUntil([&] { return hasLivePictureAfter(stream1, -1); }));
    stream1->unsubscribeLive(&viewer);

    // A later viewer of stream 0 logs in again; stream 0 never sent 41.
    mark = log().lastSeq();
    ASSERT_TRUE(stream0->subscribeLive(&viewer, kLiveWidth, kLiveHeight));
    const auto third = waitStreamLogin(log(), mark);
    ASSERT_TRUE(third);
    ASSERT_TRUE(waitRecord(log(), third->connection, 45, mark));
    EXPECT_TRUE(recordTypes(log(), third->connection) == (std::vector<uint32_t>{3, 11, 13, 45}));
    stream0->unsubscribeLive(&viewer);

    // The log names the channel and the stream.
    EXPECT_FALSE(m_core->logLines().filter("Video channel  2: stream 1").filter("Connected").isEmpty());
    EXPECT_FALSE(m_core->logLines().filter("Video channel  2: stream 2").filter("Connected").isEmpty());
}

TEST_F(DirectLive, AConnectionTheServerDropsIsRebuiltAfter3000Ms)
{
    start({});
    IfVideoStream* stream0 = m_channel->stream(0);
    int viewer = 0;
    ASSERT_TRUE(stream0->subscribeLive(&viewer, kLiveWidth, kLiveHeight));
    const auto login = waitStreamLogin(log(), 0);
    ASSERT_TRUE(login);
    ASSERT_TRUE(waitRecord(log(), login->connection, 13, 0));
    ASSERT_TRUE(waitUntil([&] { return hasLivePictureAfter(stream0, -1); }));

    const uint64_t mark = log().lastSeq();
    QElapsedTimer timer;
    timer.start();
    m_sim->closeConnection(login->connection);
    const auto again = waitStreamLogin(log(), mark);
    ASSERT_TRUE(again);
    EXPECT_GE(timer.elapsed(), 2900);
    ASSERT_TRUE(waitRecord(log(), again->connection, 13, mark));
    const qint64 rebuilt = lastFrameTime(stream0);
    EXPECT_TRUE(waitUntil([&] { return hasLivePictureAfter(stream0, rebuilt); }));
    stream0->unsubscribeLive(&viewer);
}
