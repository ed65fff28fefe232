// White-box tests of the archive object of a recording server over fake
// sockets and a network scheduler whose clock the test moves: the four
// connections following the reader's map range, the seek and frame-request
// records, flow control, stale replies, malformed frames, reconnects and the
// archive maps. The player's side is the reader's real composite stream.

#include "../runtime/ManualTaskScheduler.h"
#include "IfArchive.h"
#include "IfArchiveMap.h"
#include "IfArchiveReader.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "IfMediaStream.h"
#include "IfMediaStreamObserver.h"
#include "IfMsgSocket.h"
#include "IfObjectManager.h"
#include "IfVideoChannel.h"
#include "IfVideoStream.h"
#include "OvraFakeSockets.h"
#include "QApp.h"
#include "QCoreTime.h"
#include "QOvraArchive.h"
#include "QOvraArchiveRecords.h"
#include "CoreTestWait.h"
#include "OvraTestRecords.h"
#include "OvraTestPlayer.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace ovratest;
namespace R = QOvraArchiveRecords;

namespace {

constexpr quint16 kPort = 4000;
// A time inside the recording that the tests seek to.
constexpr qint64 kT = 1767225600000LL + 60000;

// Writes a little-endian value of `width` bytes into a record, byte by byte.
void put(QByteArray& record, int offset, quint64 value, int width)
{
    for (int i = 0; i < width; ++i)
        record[offset + i] = char((value >> (8 * i)) & 0xff);
}

QByteArray seekDone(qint32 requestId)
{
    QByteArray record(36, '\0');
    put(record, 32, quint64(requestId), 4);
    return record;
}

// Record 1004 with a text payload (any kind may be given).
QByteArray archiveFrame(quint32 camera, qint64 ms, qint32 requestId, qint32 number, qint32 kind = R::kKindText,
                        QByteArray payload = QByteArray(4, '\0') + QByteArray("frame", 6))
{
    QByteArray record(R::kFrameHeaderSize, '\0');
    put(record, R::kFrameCamera, quint64(camera), 4);
    put(record, R::kFrameTime, quint64(QCoreTime::msecsToFileTime(ms)), 8);
    put(record, R::kFrameRequestId, quint64(requestId), 4);
    put(record, R::kFrameNumber, quint64(number), 4);
    put(record, R::kFrameKind, quint64(kind), 4);
    put(record, R::kFrameLength, quint64(payload.size()), 4);
    return record + payload;
}

qint32 i32(const QByteArray& record, int offset)
{
    return qFromLittleEndian<qint32>(record.constData() + offset);
}

class OvraArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_app = std::make_unique<QApp>(m_dir.path(), QStringList{"kov", "-log_path", m_dir.filePath("logs"),
                                                                 "-settings_path", m_dir.path()},
                                       0);
        m_app->taskSchedulerThread()->start(QThread::InheritPriority);
        ASSERT_TRUE(coretest::waitUntil([&] { return m_app->isStarted(); }, 20000));
        IfDeviceInfo* device = nullptr;
        m_app->deviceManager()->device(QStringLiteral("ovra.001"), &device);
        ASSERT_TRUE(device);
        m_device.adopt(device);
    }

    void TearDown() override
    {
        if (m_subscribed)
            channelStream()->unsubscribeLive(this);
        reader()->primaryStream()->removeObserver(&m_player);
        m_archive.reset();
        m_scheduler.drop();
        m_device.reset();
        m_app.reset();
    }

    void create(quint32 cameras = 0x1)
    {
        QOvraServerItem item;
        item.address = QStringLiteral("10.0.0.1");
        item.port = kPort;
        item.login = QStringLiteral("op");
        item.password = QStringLiteral("pw");
        m_archive = std::make_unique<QOvraArchive>(m_app.get(), &m_scheduler, &m_sockets, item, m_device.get(),
                                                   cameras, 0);
    }

    IfArchiveReader* reader() { return m_app->archive()->reader(0); }
    IfMediaStream* composite() { return reader()->primaryStream(); }

    void setRange(qint64 begin, qint64 end)
    {
        reader()->setMapRange(begin, end);
        m_scheduler.advance(0);
    }

    // The sockets of one port, oldest first.
    std::vector<FakeSocket*> socketsOn(quint16 port) const
    {
        std::vector<FakeSocket*> out;
        for (FakeSocket* socket : m_sockets.all())
            if (socket->port() == port)
                out.push_back(socket);
        return out;
    }
    FakeSocket* mapSocket() const { return socketsOn(kPort).back(); }
    // The newest socket of archive connection `stream`.
    FakeSocket* archiveSocket(int stream) const
    {
        const auto sockets = socketsOn(kPort + 1);
        return sockets[sockets.size() - 3 + size_t(stream)];
    }

    void logIn(FakeSocket* socket, quint32 reply)
    {
        socket->setState(IfMsgSocket::Connecting);
        socket->setState(IfMsgSocket::Connected);
        socket->deliver(reply, loginReply(0));
        m_scheduler.advance(0);
    }

    IfVideoStream* channelStream()
    {
        if (!m_channel) {
            void* out = nullptr;
            EXPECT_TRUE(m_app->objectManager()->queryObject(QStringLiteral("video.arch.0.ovra.001.0"),
                                                            IfVideoChannel::IID, &out));
            m_channel.adopt(static_cast<IfVideoChannel*>(out));
        }
        return m_channel->stream(0);
    }

    // A player on camera 0 of stream 0, with the range set and archive
    // connection 0 logged in.
    FakeSocket* openStream0()
    {
        create();
        EXPECT_TRUE(channelStream()->subscribeLive(this, 352, 288));
        m_subscribed = true;
        m_scheduler.advance(0);
        EXPECT_TRUE(composite()->setObserver(&m_player));
        setRange(kT - 3600000, kT + 3600000);
        FakeSocket* socket = archiveSocket(0);
        logIn(socket, R::kLoginReply);
        return socket;
    }

    // The frame requests sent so far: (count, request id).
    static std::vector<std::pair<qint32, qint32>> frameRequests(FakeSocket* socket)
    {
        std::vector<std::pair<qint32, qint32>> out;
        for (const SentRecord& record : socket->sent(R::kGetFrames))
            out.emplace_back(i32(record.payload, 0), i32(record.payload, 8));
        return out;
    }

    // Seeks the composite and returns the request id of the seek record.
    qint32 seek(FakeSocket* socket, qint64 time)
    {
        const size_t before = socket->sent(R::kSeek).size();
        composite()->seek(time);
        m_scheduler.advance(0);
        const auto seeks = socket->sent(R::kSeek);
        EXPECT_EQ(before + 1, seeks.size());
        return seeks.empty() ? 0 : i32(seeks.back().payload, 16);
    }

    bool compositeAt(qint64 next)
    {
        return coretest::waitUntil([&] { return composite()->nextTime() == next; }, 20000);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QApp> m_app;
    ManualTaskScheduler m_scheduler;
    FakeSocketFactory m_sockets;
    QIfPtr<IfDeviceInfo> m_device;
    QIfPtr<IfVideoChannel> m_channel;
    bool m_subscribed = false;
    TestPlayer m_player;
    std::unique_ptr<QOvraArchive> m_archive;
};

} // namespace

TEST_F(OvraArchiveTest, TheMapRangeOpensAndClosesTheFourConnections)
{
    create();
    EXPECT_EQ(0, m_sockets.requests());

    setRange(kT, kT + 60000);
    ASSERT_EQ(1u, socketsOn(kPort).size());
    ASSERT_EQ(3u, socketsOn(kPort + 1).size());
    EXPECT_EQ("10.0.0.1", mapSocket()->host());

    for (int j = 0; j < 3; ++j) {
        FakeSocket* socket = archiveSocket(j);
        logIn(socket, R::kLoginReply);
        const auto login = socket->sent(R::kLogin);
        ASSERT_EQ(1u, login.size());
        EXPECT_EQ(60, login[0].payload.size());
        EXPECT_EQ("op", login[0].payload.left(2));
        const auto all = socket->allSent();
        ASSERT_EQ(3u, all.size());
        EXPECT_EQ(R::kStart, all[1].type);
        EXPECT_EQ(QByteArray::fromHex("0100000000000000"), all[1].payload);
        EXPECT_EQ(R::kRefresh, all[2].type);
        EXPECT_EQ(QByteArray(4, '\0'), all[2].payload);
    }
    logIn(mapSocket(), R::kMapLoginReply);
    const auto map = mapSocket()->allSent();
    ASSERT_EQ(4u, map.size());
    EXPECT_EQ(R::kMapLogin, map[0].type);
    ASSERT_EQ(61, map[0].payload.size());
    EXPECT_EQ(char(0xC0), map[0].payload.at(60));
    EXPECT_EQ(R::kMapStart, map[1].type);
    EXPECT_EQ(QByteArray(1, char(1)), map[1].payload);
    EXPECT_EQ(R::kStart, map[2].type);
    EXPECT_EQ(R::kMapRequest, map[3].type);
    EXPECT_EQ(QByteArray::fromHex("dc050080"), map[3].payload.left(4));
    EXPECT_EQ(QCoreTime::msecsToFileTime(kT), qFromLittleEndian<qint64>(map[3].payload.constData() + 4));
    EXPECT_EQ(QCoreTime::msecsToFileTime(kT + 60000), qFromLittleEndian<qint64>(map[3].payload.constData() + 12));

    // A new range while logged in: only the map is asked for again.
    for (int j = 0; j < 3; ++j)
        archiveSocket(j)->clearSent();
    setRange(kT, kT + 120000);
    EXPECT_EQ(4, m_sockets.created());
    EXPECT_EQ(2u, mapSocket()->sent(R::kMapRequest).size());
    for (int j = 0; j < 3; ++j)
        EXPECT_TRUE(archiveSocket(j)->allSent().empty());

    setRange(0, 0);
    for (FakeSocket* socket : m_sockets.all())
        EXPECT_TRUE(socket->isClosed());
    m_scheduler.advance(60000);
    EXPECT_EQ(4, m_sockets.created());

    // The range set again opens four new connections.
    setRange(kT, kT + 60000);
    EXPECT_EQ(8, m_sockets.created());
}

// After a seek to t the frames up to t and the first one after it go straight
// to the channel; the buffer then fills with 99-frame requests while it spans
// under a second, is held to single frames once it spans over four seconds,
// and asks for 99 again when stepping has drained it below a second.
TEST_F(OvraArchiveTest, SeekStepAndFlowControl)
{
    FakeSocket* socket = openStream0();
    const qint32 id = seek(socket, kT);
    EXPECT_EQ(0x00010001, id);
    const QByteArray record = socket->sent(R::kSeek).back().payload;
    ASSERT_EQ(24, record.size());
    EXPECT_EQ(QCoreTime::msecsToFileTime(kT), qFromLittleEndian<qint64>(record.constData()));
    EXPECT_EQ(0x1, i32(record, 8));
    EXPECT_EQ(0, i32(record, 12));
    // The refresh record went before the first seek too.
    EXPECT_EQ(2u, socket->sent(R::kRefresh).size());
    ASSERT_TRUE(compositeAt(0));

    socket->deliver(R::kSeekDone, seekDone(id));
    m_scheduler.advance(0);
    ASSERT_EQ((std::vector<std::pair<qint32, qint32>>{{99, 0x00010002}}), frameRequests(socket));

    // Frames every 100 ms from t - 200: t - 200, t - 100 and t + 100 ... the
    // first after t: straight through; t + 200 is the first buffered.
    int number = 0;
    auto deliver = [&](qint64 time) {
        socket->deliver(R::kFrame, archiveFrame(0, time, 0x00010002, number++));
        m_scheduler.advance(0);
    };
    deliver(kT - 200);
    deliver(kT - 100);
    deliver(kT + 100);
    EXPECT_EQ(0, composite()->nextTime());
    deliver(kT + 200);
    ASSERT_TRUE(compositeAt(kT + 200));
    EXPECT_EQ(kT + 100, composite()->currentTime());
    EXPECT_EQ(kT + 200, m_player.heard().last());
    EXPECT_TRUE(m_player.heard().contains(0));

    // The buffer reaches over 4000 ms with the frame at t + 4300.
    for (qint64 time = kT + 300; time < kT + 4300; time += 100)
        deliver(time);
    EXPECT_EQ(1u, frameRequests(socket).size());
    deliver(kT + 4300);
    ASSERT_EQ(2u, frameRequests(socket).size());
    EXPECT_EQ(std::make_pair(1, 0x00010003), frameRequests(socket)[1]);
    // More of the long buffer asks for nothing more.
    deliver(kT + 4400);
    EXPECT_EQ(2u, frameRequests(socket).size());

    // Steps deliver the buffered frames in order; after 33 steps the buffer
    // (t + 3500 .. t + 4400) spans less than a second and 99 frames are asked for.
    for (int step = 0; step < 33; ++step) {
        ASSERT_TRUE(composite()->step());
        m_scheduler.advance(0);
        EXPECT_EQ(kT + 200 + 100 * step, composite()->currentTime());
        EXPECT_EQ(step < 32 ? 2u : 3u, frameRequests(socket).size()) << "step " << step;
    }
    ASSERT_EQ(3u, frameRequests(socket).size());
    EXPECT_EQ(std::make_pair(99, 0x00010004), frameRequests(socket)[2]);
}

// Frames of an older seek never reach the buffer, also when the seek number
// has wrapped from 65535 to 0.
TEST_F(OvraArchiveTest, RepliesToAnOlderSeekAreIgnored)
{
    FakeSocket* socket = openStream0();
    const qint32 first = seek(socket, kT);
    const qint32 second = seek(socket, kT + 10000);
    EXPECT_EQ(0x00020001, second);
    ASSERT_TRUE(compositeAt(0));

    socket->deliver(R::kSeekDone, seekDone(first));
    m_scheduler.advance(0);
    EXPECT_TRUE(frameRequests(socket).empty());
    for (int n = 0; n < 4; ++n)
        socket->deliver(R::kFrame, archiveFrame(0, kT + 100 * n, first + 1, n));
    m_scheduler.advance(0);
    QThread::msleep(50);
    EXPECT_EQ(0, composite()->nextTime());

    for (int n = 0; n < 3; ++n)
        socket->deliver(R::kFrame, archiveFrame(0, kT + 10000 + 100 * n, second + 1, n));
    ASSERT_TRUE(compositeAt(kT + 10200));

    // 65534 further seeks bring the seek number round to 0.
    for (int i = 0; i < 65534; ++i)
        composite()->seek(kT);
    m_scheduler.advance(0);
    const qint32 last = i32(socket->sent(R::kSeek).back().payload, 16);
    EXPECT_EQ(0x00000001, last);
    socket->deliver(R::kFrame, archiveFrame(0, kT - 100, second + 1, 0));
    socket->deliver(R::kFrame, archiveFrame(0, kT + 100, last + 1, 0));
    socket->deliver(R::kFrame, archiveFrame(0, kT + 200, last + 1, 1));
    ASSERT_TRUE(compositeAt(kT + 200));
}

// A stream whose cameras nobody watches holds the server to one frame and
// cannot deliver; only forward play is served; the last buffered frame
// stepped over leaves the stream waiting.
TEST_F(OvraArchiveTest, UnwatchedStreamsBackwardPlayAndAnEmptyBuffer)
{
    FakeSocket* watched = openStream0();
    FakeSocket* unwatched = archiveSocket(1);
    logIn(unwatched, R::kLoginReply);
    const qint32 id = seek(watched, kT);
    EXPECT_TRUE(unwatched->sent(R::kSeek).empty());
    ASSERT_EQ(1u, frameRequests(unwatched).size());
    EXPECT_EQ(1, frameRequests(unwatched)[0].first);

    watched->deliver(R::kFrame, archiveFrame(0, kT + 100, id, 0));
    watched->deliver(R::kFrame, archiveFrame(0, kT + 200, id, 1));
    ASSERT_TRUE(compositeAt(kT + 200));

    composite()->setMode(1);
    EXPECT_EQ(IfMediaStream::kCannotDeliver, composite()->nextTime());
    composite()->setMode(0);
    EXPECT_EQ(kT + 200, composite()->nextTime());

    ASSERT_TRUE(composite()->step());
    EXPECT_EQ(kT + 200, composite()->currentTime());
    EXPECT_TRUE(compositeAt(0));
    EXPECT_EQ(0, m_player.heard().last());
    EXPECT_FALSE(composite()->step());
}

// A cleared range leaves the stream unable to deliver; once the range is set
// again and the new connection has logged in, the stream seeks by itself to
// where the player stands, 500 ms later.
TEST_F(OvraArchiveTest, AStreamSeeksAgainAfterItsConnectionCameBack)
{
    FakeSocket* socket = openStream0();
    const qint32 id = seek(socket, kT);
    socket->deliver(R::kFrame, archiveFrame(0, kT + 100, id, 0));
    socket->deliver(R::kFrame, archiveFrame(0, kT + 200, id, 1));
    ASSERT_TRUE(compositeAt(kT + 200));

    setRange(0, 0);
    EXPECT_TRUE(compositeAt(IfMediaStream::kCannotDeliver));
    EXPECT_FALSE(composite()->step());

    setRange(kT - 3600000, kT + 3600000);
    FakeSocket* fresh = archiveSocket(0);
    ASSERT_NE(socket, fresh);
    logIn(fresh, R::kLoginReply);
    EXPECT_TRUE(compositeAt(0));
    m_scheduler.advance(499);
    EXPECT_TRUE(fresh->sent(R::kSeek).empty());
    m_scheduler.advance(1);
    const auto seeks = fresh->sent(R::kSeek);
    ASSERT_EQ(1u, seeks.size());
    EXPECT_EQ(QCoreTime::msecsToFileTime(kT + 100), qFromLittleEndian<qint64>(seeks[0].payload.constData()));
    EXPECT_EQ(0x00020001, i32(seeks[0].payload, 16));
}

TEST_F(OvraArchiveTest, MalformedFramesAreDroppedOrInvalidateTheStream)
{
    FakeSocket* socket = openStream0();
    const qint32 id = seek(socket, kT);
    socket->deliver(R::kFrame, archiveFrame(0, kT + 100, id, 0));
    socket->deliver(R::kFrame, archiveFrame(0, kT + 200, id, 1));
    ASSERT_TRUE(compositeAt(kT + 200));

    // Shorter than header and payload: read no further, change nothing.
    const QByteArray whole = archiveFrame(0, kT + 300, id, 2);
    socket->deliver(R::kFrame, whole.left(whole.size() - 1));
    socket->deliver(R::kFrame, whole.left(R::kFrameHeaderSize - 1));
    QByteArray negative = whole;
    put(negative, R::kFrameLength, quint64(-1), 4);
    socket->deliver(R::kFrame, negative);
    QThread::msleep(50);
    EXPECT_EQ(kT + 200, composite()->nextTime());

    struct Case
    {
        const char* name;
        QByteArray frame;
    };
    const Case cases[] = {
        {"camera 32", archiveFrame(32, kT + 300, id, 2)},
        {"bad codec word", archiveFrame(0, kT + 300, id, 2, R::kKindKey, QByteArray(16, '\x07'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint32 fresh = seek(socket, kT);
        socket->deliver(R::kFrame, archiveFrame(0, kT + 100, fresh + 1, 0));
        socket->deliver(R::kFrame, archiveFrame(0, kT + 200, fresh + 1, 1));
        ASSERT_TRUE(compositeAt(kT + 200));
        socket->deliver(R::kFrame, c.frame);
        // The stream has nothing now, so the composite has no member to offer.
        EXPECT_TRUE(compositeAt(IfMediaStream::kCannotDeliver));
    }
}

TEST_F(OvraArchiveTest, LostConnectionsComeBackAfter3000MsWhileTheRangeIsSet)
{
    create();
    setRange(kT, kT + 60000);
    logIn(archiveSocket(1), R::kLoginReply);
    logIn(mapSocket(), R::kMapLoginReply);
    FakeSocket* archive = archiveSocket(1);
    FakeSocket* map = mapSocket();

    archive->setState(IfMsgSocket::Error, "Connection reset by peer");
    map->setState(IfMsgSocket::Error, "Connection reset by peer");
    EXPECT_TRUE(archive->isClosed());
    EXPECT_TRUE(map->isClosed());
    m_scheduler.advance(2999);
    EXPECT_EQ(4, m_sockets.created());
    m_scheduler.advance(1);
    ASSERT_EQ(6, m_sockets.created());
    EXPECT_EQ(kPort + 1, m_sockets.all()[4]->port());
    EXPECT_EQ(kPort, m_sockets.all()[5]->port());
    QStringList lines;
    m_app->log()->lines(&lines, 0);
    EXPECT_FALSE(lines.filter("ovra archive connection 1").filter("Connection reset by peer").isEmpty());
    EXPECT_FALSE(lines.filter("ovra archive connection2").filter("Connection reset by peer").isEmpty());

    // A connection lost just before the range is cleared stays closed.
    m_sockets.all()[4]->setState(IfMsgSocket::Error, "gone");
    setRange(0, 0);
    m_scheduler.advance(10000);
    EXPECT_EQ(6, m_sockets.created());
}

TEST_F(OvraArchiveTest, AMapReplyColoursTheCameraMaps)
{
    create(0x9);
    void* out = nullptr;
    ASSERT_TRUE(m_app->objectManager()->queryObject(QStringLiteral("map.arch.0.ovra.001.3"), IfArchiveMap::IID, &out));
    QIfPtr<IfArchiveMap> map;
    map.adopt(static_cast<IfArchiveMap*>(out));
    setRange(kT, kT + 1500);
    logIn(mapSocket(), R::kMapLoginReply);

    // Slots 0..4 camera 3 recorded, 5..9 with motion, 10 alarm; 1500 slots.
    QByteArray reply(56, '\0');
    const qint64 times[4] = {kT, kT + 1500, kT, kT + 1500};
    for (int i = 0; i < 4; ++i)
        put(reply, 8 * i, quint64(QCoreTime::msecsToFileTime(times[i])), 8);
    const qint32 lists[3][4] = {{qint32(0x80000000u | 11), 0x8, qint32(0x80000000u | 1489), 0},
                                {qint32(0x80000000u | 10), 0, 1, 0x8},
                                {qint32(0x80000000u | 5), 0, qint32(0x80000000u | 5), 0x8}};
    for (int k = 0; k < 3; ++k) {
        put(reply, 32 + 4 * k, quint64(4), 4);
        for (qint32 word : lists[k]) {
            char bytes[4];
            qToLittleEndian<qint32>(word, bytes);
            reply.append(bytes, 4);
        }
    }
    put(reply, 44, quint64(48), 4);
    put(reply, 48, quint64(0x80000000u), 4);
    mapSocket()->deliver(R::kMapReply, reply);

    EXPECT_EQ(kT, map->beginTime());
    EXPECT_EQ(kT + 1500, map->endTime());
    QVector<int> values(1500);
    map->resample(values.data(), values.size());
    EXPECT_EQ(int(0xFF00FF00u), values[0]);
    EXPECT_EQ(int(0xFFFFFF00u), values[5]);
    EXPECT_EQ(int(0xFFFF0000u), values[10]);
    EXPECT_EQ(int(0xFF0000FFu), values[11]);
    EXPECT_EQ(int(0xFF0000FFu), values[1499]);
}
