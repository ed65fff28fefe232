// Recorded video end to end: core's archive reader against the simulated
// recording server over loopback TCP. The reader's map range opens the three
// archive connections and the map connection of the server, the map shows
// the recording in its four colours, and a player seeks and steps through
// the frames the server recorded, pictures included.

#include "IfArchive.h"
#include "IfArchiveMap.h"
#include "IfArchiveReader.h"
#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfFrameRaw.h"
#include "IfMediaStream.h"
#include "IfMediaStreamObserver.h"
#include "IfVideoChannel.h"
#include "IfVideoStream.h"
#include "OvraLiveSupport.h"
#include "OvraSimPicture.h"
#include "OvraSimRecording.h"
#include "QCoreCallback.h"
#include "OvraTestPlayer.h"

#include <QElapsedTimer>
#include <QMutex>

#include <atomic>
#include <chrono>

using namespace ovratest;
using namespace std::chrono_literals;
using ovrasim::OvraSimRecording;

namespace {

constexpr int kArchiveWidth = 176;
constexpr int kArchiveHeight = 144;
constexpr int kFps = 10;
constexpr qint64 kFrameMs = 1000 / kFps;
constexpr qint64 kBegin = OvraSimRecording::kBegin;
constexpr qint64 kEnd = OvraSimRecording::kEnd;

struct Counter
{
    std::atomic<int> count{0};
    void hit() { ++count; }
};

// The current picture of the stream is the decoded frame of `time`, and its
// marker stands where the clip's frame `clipIndex` has it.
bool showsFrame(IfVideoStream* stream, qint64 time, int clipIndex, QString* why)
{
    IfFrame* out = nullptr;
    if (!stream->lastFrame(&out))
        return false;
    QIfPtr<IfFrame> frame;
    frame.adopt(out);
    IfFrameMeta* meta = frame->meta();
    if (meta->time() != time || meta->format() != IfFrameMeta::FormatYuv420) {
        *why = QStringLiteral("frame of %1, format %2").arg(meta->time()).arg(meta->format());
        return false;
    }
    if (meta->width() != kArchiveWidth || meta->height() != kArchiveHeight) {
        *why = QStringLiteral("size %1 x %2").arg(meta->width()).arg(meta->height());
        return true;
    }
    IfFrameRaw* raw = frame->raw();
    const int stride = raw->stride(0);
    if (raw->offset(0) < 0 || stride <= 0 || raw->offset(0) + qint64(stride) * kArchiveHeight > frame->capacity()) {
        *why = QStringLiteral("luma plane outside the frame");
        return true;
    }
    const uchar* luma = frame->data() + raw->offset(0);
    const ovrasim::OvraSimRect marker = ovrasim::OvraSimPicture::markerRect(clipIndex, kArchiveWidth, kArchiveHeight);
    const int centre = luma[(marker.height / 2) * stride + marker.x + marker.width / 2];
    const int background = ovrasim::OvraSimPicture::background(0).y;
    const int below = luma[(ovrasim::OvraSimPicture::captionTop(kArchiveWidth, kArchiveHeight) - 4) * stride + 4];
    *why = QStringLiteral("marker centre %1, below the band %2 (camera colour %3)").arg(centre).arg(below).arg(background);
    if (centre < 200 || std::abs(below - background) > 8)
        *why = QStringLiteral("wrong picture: ") + *why;
    else
        why->clear();
    return true;
}

class OvraArchiveLive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrasim::OvraSimConfig config = ovrasim::OvraSimConfig::standard(1);
        config.width = kArchiveWidth;
        config.height = kArchiveHeight;
        config.frameRate = kFps;
        m_sim = startSim(config);
        m_core = std::make_unique<LiveCore>();
        m_core->writeServerList({serverItem("127.0.0.1", m_sim->port(), "op", "pw")});
        ASSERT_TRUE(m_core->connect());
        QIfPtr<IfDeviceInfo> device = m_core->device("ovra.001");
        ASSERT_TRUE(device);
        ASSERT_TRUE(waitUntil([&] { return m_core->serverStates() == QStringList{"OvraSim"}; }));
        m_reader = m_core->app().archive()->reader(0);
        ASSERT_TRUE(m_reader);
    }

    void TearDown() override
    {
        if (m_reader)
            m_reader->primaryStream()->removeObserver(&m_player);
        m_core.reset();
        m_sim.reset();
    }

    // Connections of the server in a role, open now.
    int openConnections(ovrasim::OvraSimRole role)
    {
        int open = 0;
        m_sim->log().waitFor(
            [&](const ovrasim::OvraSimRecordLog::Entries& entries) {
                std::map<int, bool> roles;
                for (const auto& entry : entries) {
                    if (entry.kind == ovrasim::OvraSimLogEntry::Closed)
                        roles.erase(entry.connection);
                    else if (entry.role == role)
                        roles[entry.connection] = true;
                }
                open = int(roles.size());
                return true;
            },
            1s);
        return open;
    }

    std::unique_ptr<ovrasim::OvraSimServer> m_sim;
    std::unique_ptr<LiveCore> m_core;
    IfArchiveReader* m_reader = nullptr;
    TestPlayer m_player;
};

} // namespace

TEST_F(OvraArchiveLive, TheMapRangeOpensFourConnectionsAndTheMapShowsTheRecording)
{
    QIfPtr<IfArchiveMap> map = m_core->object<IfArchiveMap>(QStringLiteral("map.arch.0.ovra.001.0"));
    ASSERT_TRUE(map);
    Counter changes;
    QCoreCallback callbacks;
    ASSERT_TRUE(callbacks.connect(map->changeNotify(), &changes, &Counter::hit));

    // 60 s in 1500 slots of 40 ms: the recording fills slots 250 .. 1249.
    m_reader->setMapRange(kBegin - 10000, kEnd + 10000);
    ASSERT_TRUE(waitUntil([&] { return changes.count > 0; }));
    EXPECT_TRUE(waitUntil([&] {
        return openConnections(ovrasim::OvraSimRole::Archive) == 3 && openConnections(ovrasim::OvraSimRole::Map) == 1;
    }));
    EXPECT_EQ(kBegin - 10000, map->beginTime());
    EXPECT_EQ(kEnd + 10000, map->endTime());
    QVector<int> values(1500);
    map->resample(values.data(), values.size());
    const struct
    {
        int slot;
        quint32 colour;
    } expected[] = {{0, 0xFF0000FFu},   {249, 0xFF0000FFu}, {250, 0xFF00FF00u},  {500, 0xFFFFFF00u},
                 {749, 0xFFFFFF00u}, {750, 0xFF0000FFu}, {1000, 0xFFFF0000u}, {1249, 0xFFFF0000u},
                 {1250, 0xFF0000FFu}};
    for (const auto& e : expected)
        EXPECT_EQ(int(e.colour), values[e.slot]) << "slot " << e.slot;
    ASSERT_TRUE(m_sim->sync());
    EXPECT_EQ(1, changes.count);
    const auto request = m_sim->log().records(0, 16);
    ASSERT_EQ(1u, request.size());
    EXPECT_EQ(0x800005DCu, request[0].u32(0));

    // The server drops the map connection and an archive connection: both
    // come back 3000 ms later, and the map is asked for again.
    const auto mapStart = m_sim->log().records(0, 15);
    const auto archiveStart = m_sim->log().records(1, 1000);
    ASSERT_EQ(1u, mapStart.size());
    ASSERT_EQ(3u, archiveStart.size());
    const auto before = m_sim->log().lastSeq();
    QElapsedTimer timer;
    timer.start();
    m_sim->closeConnection(mapStart[0].connection);
    m_sim->closeConnection(archiveStart[1].connection);
    ASSERT_TRUE(m_sim->log().waitForRecord(0, 16, 30s, before).has_value());
    ASSERT_TRUE(m_sim->log().waitForRecord(1, 1000, 30s, before).has_value());
    EXPECT_GE(timer.elapsed(), 2900);
    EXPECT_TRUE(waitUntil([&] { return changes.count == 2; }));

    m_reader->setMapRange(0, 0);
    EXPECT_TRUE(waitUntil([&] {
        return openConnections(ovrasim::OvraSimRole::Archive) == 0 && openConnections(ovrasim::OvraSimRole::Map) == 0;
    }));
    EXPECT_TRUE(waitUntil([&] { return m_sim->connectionCount(0) == 1 && m_sim->connectionCount(1) == 1; }));
}

TEST_F(OvraArchiveLive, APlayerSeeksAndStepsThroughTheRecordedFrames)
{
    QIfPtr<IfVideoChannel> channel = m_core->object<IfVideoChannel>(QStringLiteral("video.arch.0.ovra.001.0"));
    ASSERT_TRUE(channel);
    IfVideoStream* stream = channel->stream(0);
    ASSERT_TRUE(stream);
    int subscriber = 0;
    ASSERT_TRUE(stream->subscribeLive(&subscriber, kArchiveWidth, kArchiveHeight));
    IfMediaStream* player = m_reader->primaryStream();
    ASSERT_TRUE(player->setObserver(&m_player));

    // The player seeks before the connections are up, as it does when it
    // opens; each archive stream seeks there once its connection has logged in.
    // Key frames come every second: the server starts at t - 50 ms; that
    // frame and the next go straight to the channel, the one after is the
    // next time.
    const qint64 t = kBegin + 2050;
    player->seek(t);
    m_reader->setMapRange(kBegin - 10000, kEnd + 10000);
    ASSERT_TRUE(waitUntil([&] { return player->nextTime() == kBegin + 2200; })) << player->nextTime();
    EXPECT_EQ(kBegin + 2100, player->currentTime());
    const QList<qint64> heard = m_player.heard();
    ASSERT_GE(heard.size(), 2);
    EXPECT_EQ(0, heard[heard.size() - 2]);
    EXPECT_EQ(kBegin + 2200, heard.last());

    // Through the motion segment: times one frame apart, pictures of the
    // clip's frames (the clip loops every 2 s).
    for (int k = 0; k < 100; ++k) {
        const qint64 expected = kBegin + 2200 + kFrameMs * k;
        ASSERT_TRUE(waitUntil([&] { return player->nextTime() > 0; })) << "step " << k;
        ASSERT_EQ(expected, player->nextTime()) << "step " << k;
        ASSERT_TRUE(player->step());
        EXPECT_EQ(expected, player->currentTime());
        if (k % 20 == 0) {
            const int frameInSegment = int(((expected - kBegin) % OvraSimRecording::kSegmentMsecs) / kFrameMs);
            QString why;
            EXPECT_TRUE(waitUntil([&] { return showsFrame(stream, expected, frameInSegment % (2 * kFps), &why); }))
                << why.toStdString();
            EXPECT_TRUE(why.isEmpty()) << "step " << k << ": " << why.toStdString();
        }
    }

    // Flow control on the connection of stream 0: 99 frames, then one at a
    // time once the buffer spans more than 4 s, then 99 again once stepping
    // has drained it below 1 s.
    const auto seeks = m_sim->log().records(1, 1001);
    int connection = -1;
    for (const auto& seek : seeks)
        if (seek.i32(12) == 0)
            connection = seek.connection;
    ASSERT_NE(-1, connection);
    // The last of them is sent from the network thread once stepping has
    // drained the buffer, and may still be on its way after the last step:
    // wait until the server has it.
    std::vector<int32_t> counts;
    m_sim->log().waitFor(
        [&](const ovrasim::OvraSimRecordLog::Entries& entries) {
            counts.clear();
            for (const auto& entry : entries)
                if (entry.isRecord(1, 1003) && entry.connection == connection)
                    counts.push_back(entry.i32(0));
            return counts.size() >= 3;
        },
        30s);
    ASSERT_GE(counts.size(), 3u);
    EXPECT_EQ(99, counts[0]);
    EXPECT_EQ(1, counts[1]);
    EXPECT_EQ(99, counts[2]);

    // A seek right after another: the first one's frames never show.
    player->seek(kBegin + 5000);
    player->seek(kBegin + 35000);
    ASSERT_TRUE(waitUntil([&] { return player->nextTime() == kBegin + 35200; })) << player->nextTime();
    for (int k = 0; k < 5; ++k) {
        ASSERT_TRUE(waitUntil([&] { return player->nextTime() > 0; }));
        ASSERT_TRUE(player->step());
        EXPECT_EQ(kBegin + 35200 + kFrameMs * k, player->currentTime());
    }

    // Into the gap: the recording's last frames before it, its text, and the
    // first frame after it is what comes next.
    player->seek(kBegin + 19950);
    ASSERT_TRUE(waitUntil([&] { return player->nextTime() == kBegin + 30000; })) << player->nextTime();
    EXPECT_EQ(kBegin + 20000, player->currentTime());
    EXPECT_TRUE(waitUntil([&] {
        IfFrame* out = nullptr;
        if (!stream->lastFrame(&out))
            return false;
        QIfPtr<IfFrame> frame;
        frame.adopt(out);
        return frame->meta()->format() == IfFrameMeta::FormatText && frame->meta()->time() == kBegin + 20000;
    }));

    stream->unsubscribeLive(&subscriber);
}
