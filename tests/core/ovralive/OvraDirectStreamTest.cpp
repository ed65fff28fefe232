// White-box tests of a direct video stream over fake sockets and a scheduler
// whose clock the test moves: records after the login, the frame rates, the
// close delay, the log lines and the rebuilding of a failed connection.

#include "../runtime/ManualTaskScheduler.h"
#include "IfAppLog.h"
#include "IfConnectionManager.h"
#include "IfMsgSocket.h"
#include "IfOvraMessages.h"
#include "OvraFakeSockets.h"
#include "QApp.h"
#include "QOvraRecords.h"
#include "QOvraVideoDirectStream.h"
#include "OvraTestRecords.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

using namespace ovratest;

namespace {

class OvraDirectStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_item.address = "127.0.0.1";
        m_item.port = 4000;
        m_item.login = "op";
        m_item.password = "pw";
    }

    void TearDown() override
    {
        m_scheduler.drop();
        if (m_app && m_app->connectionManager()->isConnected())
            m_app->connectionManager()->disconnect();
    }

    // A core with the given options after the standard ones.
    void makeApp(const QStringList& options = {})
    {
        m_app = std::make_unique<QApp>(m_dir.path(),
                                       QStringList{"kov", "-log_path", m_dir.filePath("logs"), "-settings_path",
                                                   m_dir.path()} + options,
                                       0);
    }

    std::unique_ptr<QOvraVideoDirectStream> makeStream(int camera, int stream)
    {
        return std::make_unique<QOvraVideoDirectStream>(m_app.get(), &m_scheduler, &m_sockets, m_item, camera,
                                                        nullptr, stream);
    }

    // Starts the stream and brings its connection to a successful login.
    FakeSocket* startLoggedIn(QOvraVideoDirectStream& stream, int camera)
    {
        stream.start();
        FakeSocket* socket = m_sockets.last(camera);
        if (!socket)
            return nullptr;
        socket->setState(IfMsgSocket::Connecting);
        socket->setState(IfMsgSocket::Connected);
        socket->deliver(QOvraRecords::kLoginReply, loginReply(0));
        return socket;
    }

    QStringList logLines()
    {
        QStringList lines;
        m_app->log()->lines(&lines, 0);
        return lines;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QApp> m_app;
    ManualTaskScheduler m_scheduler;
    FakeSocketFactory m_sockets;
    QOvraServerItem m_item;
};

} // namespace

TEST_F(OvraDirectStreamTest, LogsInAsAStreamAndAsksForItsCamera)
{
    makeApp();
    for (int streamIndex : {0, 1}) {
        const int camera = 5 + streamIndex;
        auto stream = makeStream(camera, streamIndex);
        FakeSocket* socket = startLoggedIn(*stream, camera);
        ASSERT_NE(nullptr, socket);
        EXPECT_EQ("127.0.0.1", socket->host());
        EXPECT_EQ(4000, socket->port()); // the base port, not link 1's
        const auto login = socket->sent(QOvraRecords::kLogin);
        ASSERT_EQ(1u, login.size());
        ASSERT_EQ(61, login[0].payload.size());
        EXPECT_EQ(char(0xC0), login[0].payload.at(60));
        EXPECT_EQ("op", QString::fromLatin1(login[0].payload.constData()));

        std::vector<std::pair<quint32, std::vector<qint32>>> after;
        for (const SentRecord& record : socket->allSent())
            if (record.type != QOvraRecords::kLogin)
                after.push_back({record.type, words(record.payload)});
        std::vector<std::pair<quint32, std::vector<qint32>>> expected = {{11, {1}}, {13, {1 << camera}}};
        if (streamIndex == 1)
            expected.push_back({41, {camera, 1, 0, 0}});
        EXPECT_EQ(expected, after) << "stream " << streamIndex;
        EXPECT_EQ("Connected", stream->statusText());
    }
}

// The rate goes out on a logged-in connection only, never queued ahead of
// the login record; each login sends the rate set last.
TEST_F(OvraDirectStreamTest, FrameRatesGoOutOnlyOnALoggedInConnection)
{
    makeApp();
    auto stream = makeStream(3, 0);
    stream->setFrameRate(2);
    EXPECT_EQ(0, m_sockets.created());

    stream->start();
    FakeSocket* socket = m_sockets.last(3);
    ASSERT_NE(nullptr, socket);
    socket->setState(IfMsgSocket::Connecting);
    stream->setFrameRate(1);
    socket->setState(IfMsgSocket::Connected);
    ASSERT_EQ(1u, socket->allSent().size());
    EXPECT_EQ(QOvraRecords::kLogin, socket->allSent()[0].type);
    socket->deliver(QOvraRecords::kLoginReply, loginReply(0));
    std::vector<quint32> types;
    for (const SentRecord& record : socket->allSent())
        types.push_back(record.type);
    EXPECT_EQ((std::vector<quint32>{3, 11, 13, 45}), types);
    EXPECT_EQ((std::vector<qint32>{3, 12, 0, 0}), words(socket->sent(QOvraRecords::kFrameRate)[0].payload));

    const std::pair<int, qint32> cases[] = {{0, 25}, {1, 12}, {2, 6}, {3, 3}, {4, 0}, {7, 0}, {-1, 0}};
    for (const auto& c : cases) {
        socket->clearSent();
        stream->setFrameRate(c.first);
        const auto sent = socket->sent(QOvraRecords::kFrameRate);
        ASSERT_EQ(1u, sent.size()) << c.first;
        EXPECT_EQ((std::vector<qint32>{3, c.second, 0, 0}), words(sent[0].payload)) << c.first;
    }

    // A new connection gets the rate after its own login.
    stream->setFrameRate(3);
    socket->setState(IfMsgSocket::Error, "reset");
    m_scheduler.advance(QOvraVideoDirectStream::kRetryDelayMs);
    FakeSocket* next = m_sockets.last(3);
    ASSERT_NE(socket, next);
    next->setState(IfMsgSocket::Connected);
    EXPECT_TRUE(next->sent(QOvraRecords::kFrameRate).empty());
    next->deliver(QOvraRecords::kLoginReply, loginReply(0));
    ASSERT_EQ(1u, next->sent(QOvraRecords::kFrameRate).size());
    EXPECT_EQ((std::vector<qint32>{3, 3, 0, 0}), words(next->sent(QOvraRecords::kFrameRate)[0].payload));
}

// Video on and off wait for the login as well: a viewer who left while the
// connection was being made does not get video switched on by the login.
TEST_F(OvraDirectStreamTest, VideoSwitchesWaitForTheLogin)
{
    makeApp();
    auto stream = makeStream(4, 0);
    stream->start();
    FakeSocket* socket = m_sockets.last(4);
    ASSERT_NE(nullptr, socket);
    stream->stop();
    stream->start();
    stream->stop();
    socket->setState(IfMsgSocket::Connected);
    ASSERT_EQ(1u, socket->allSent().size());
    socket->deliver(QOvraRecords::kLoginReply, loginReply(0));
    const auto video = socket->sent(QOvraRecords::kVideoOn);
    ASSERT_EQ(1u, video.size());
    EXPECT_EQ((std::vector<qint32>{0}), words(video[0].payload));
    socket->clearSent();
    stream->start();
    ASSERT_EQ(1u, socket->sent(QOvraRecords::kVideoOn).size());
    EXPECT_EQ((std::vector<qint32>{1}), words(socket->sent(QOvraRecords::kVideoOn)[0].payload));
}

// A login reply too short to hold its fields is a failed login: shown and
// logged, the connection is given up and rebuilt after the retry delay.
TEST_F(OvraDirectStreamTest, AShortLoginReplyIsAFailedLoginAndIsRetried)
{
    makeApp();
    auto stream = makeStream(6, 1);
    stream->start();
    FakeSocket* socket = m_sockets.last(6);
    ASSERT_NE(nullptr, socket);
    socket->setState(IfMsgSocket::Connected);
    socket->deliver(QOvraRecords::kLoginReply, loginReply(0).left(67));
    EXPECT_EQ("Invalid login reply", stream->statusText());
    EXPECT_EQ(1u, socket->allSent().size());
    EXPECT_TRUE(socket->isClosed());
    EXPECT_EQ(1, logLines().filter("Video channel  7: stream 2").filter("Invalid login reply").size());
    m_scheduler.advance(QOvraVideoDirectStream::kRetryDelayMs - 1);
    EXPECT_EQ(1, m_sockets.created());
    m_scheduler.advance(1);
    ASSERT_EQ(2, m_sockets.created());
    FakeSocket* next = m_sockets.last(6);
    next->setState(IfMsgSocket::Connected);
    next->deliver(QOvraRecords::kLoginReply, loginReply(0));
    EXPECT_EQ(1u, next->sent(QOvraRecords::kCameraMask).size());
}

TEST_F(OvraDirectStreamTest, AStopKeepsTheConnectionForTheCloseDelay)
{
    makeApp({"-streamCloseDelay", "4"});
    auto stream = makeStream(2, 0);
    FakeSocket* socket = startLoggedIn(*stream, 2);
    ASSERT_NE(nullptr, socket);

    // Back within the delay: video off and on again on the same connection.
    socket->clearSent();
    stream->stop();
    m_scheduler.advance(3999);
    stream->start();
    m_scheduler.advance(10000);
    ASSERT_EQ(2u, socket->allSent().size());
    EXPECT_EQ((std::vector<qint32>{0}), words(socket->allSent()[0].payload));
    EXPECT_EQ((std::vector<qint32>{1}), words(socket->allSent()[1].payload));
    EXPECT_FALSE(socket->isClosed());
    EXPECT_EQ(1, m_sockets.created());

    // Away for the delay: the connection closes; the next start logs in anew.
    stream->stop();
    m_scheduler.advance(3999);
    EXPECT_FALSE(socket->isClosed());
    m_scheduler.advance(1);
    EXPECT_TRUE(socket->isClosed());
    FakeSocket* next = startLoggedIn(*stream, 2);
    ASSERT_NE(socket, next);
    EXPECT_EQ(1u, next->sent(QOvraRecords::kLogin).size());
}

TEST_F(OvraDirectStreamTest, ACloseDelayOfZeroClosesAtTheSchedulersNextRun)
{
    makeApp({"-streamCloseDelay", "0"});
    auto stream = makeStream(0, 0);
    FakeSocket* socket = startLoggedIn(*stream, 0);
    ASSERT_NE(nullptr, socket);
    stream->stop();
    EXPECT_FALSE(socket->isClosed());
    m_scheduler.advance(0);
    EXPECT_TRUE(socket->isClosed());
}

TEST_F(OvraDirectStreamTest, AFailedConnectionIsRebuiltOnlyWhileStarted)
{
    makeApp();
    auto stream = makeStream(1, 1);
    FakeSocket* socket = startLoggedIn(*stream, 1);
    ASSERT_NE(nullptr, socket);

    socket->setState(IfMsgSocket::Error, "Connection reset by peer");
    EXPECT_EQ("Connection reset by peer", stream->statusText());
    m_scheduler.advance(QOvraVideoDirectStream::kRetryDelayMs - 1);
    EXPECT_EQ(1, m_sockets.created());
    m_scheduler.advance(1);
    ASSERT_EQ(2, m_sockets.created());
    EXPECT_TRUE(socket->isClosed());
    FakeSocket* second = m_sockets.last(1);
    second->setState(IfMsgSocket::Connected);
    EXPECT_EQ(1u, second->sent(QOvraRecords::kLogin).size());

    // Started again (the server connection's login replays its viewers)
    // while a retry is due: rebuilt at once, and only once.
    second->setState(IfMsgSocket::Error, "Connection reset by peer");
    stream->start();
    ASSERT_EQ(3, m_sockets.created());
    second = m_sockets.last(1);
    second->setState(IfMsgSocket::Connected);
    m_scheduler.advance(QOvraVideoDirectStream::kRetryDelayMs * 2);
    EXPECT_EQ(3, m_sockets.created());
    EXPECT_FALSE(second->isClosed());

    // Failing after the last viewer left: nothing is rebuilt, the close delay
    // drops it; a viewer who comes back before gets a new connection at once.
    stream->stop();
    second->setState(IfMsgSocket::Error, "Broken pipe");
    m_scheduler.advance(QOvraVideoDirectStream::kRetryDelayMs * 2);
    EXPECT_EQ(3, m_sockets.created());
    stream->start();
    EXPECT_EQ(4, m_sockets.created());
    EXPECT_TRUE(second->isClosed());

    // A refused socket is tried again at the next start.
    stream->stop();
    m_scheduler.advance(20000);
    m_sockets.failNext(1);
    stream->start();
    EXPECT_EQ(4, m_sockets.created());
    stream->stop();
    stream->start();
    EXPECT_EQ(5, m_sockets.created());
}

TEST_F(OvraDirectStreamTest, StatesAndRefusalsAreLoggedUnderTheChannelAndStream)
{
    makeApp();
    auto first = makeStream(0, 0);
    auto twelfth = makeStream(11, 1);
    FakeSocket* socket = startLoggedIn(*first, 0);
    ASSERT_NE(nullptr, socket);
    twelfth->start();
    FakeSocket* other = m_sockets.last(11);
    ASSERT_NE(nullptr, other);
    other->setState(IfMsgSocket::Connected);
    other->clearSent();
    other->deliver(QOvraRecords::kLoginReply, loginReply(2));
    EXPECT_EQ("Maximum connection count", twelfth->statusText());
    EXPECT_TRUE(other->allSent().empty());
    other->deliver(QOvraRecords::kLoginReply, loginReply(9));
    EXPECT_EQ("Maximum connection count", twelfth->statusText());

    const QStringList lines = logLines();
    EXPECT_EQ(1, lines.filter("Video channel  1: stream 1").filter("Connecting...").size()) << lines.join('\n').toStdString();
    EXPECT_EQ(1, lines.filter("Video channel  1: stream 1").filter("Connected").size());
    EXPECT_EQ(2, lines.filter("Video channel 12: stream 2").filter("Maximum connection count").size());
    EXPECT_EQ(lines.filter("127.0.0.1").size(), lines.filter("Video channel").size());
}
