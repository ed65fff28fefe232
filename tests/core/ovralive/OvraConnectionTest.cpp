// White-box tests of the Ovra server connection over fake sockets and a
// scheduler whose clock the test moves: login records, status texts, the
// login replies, reconnects and malformed records.

#include "../runtime/ManualTaskScheduler.h"
#include "IfAudioChannel.h"
#include "IfConnectionManager.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "IfFrameAllocator.h"
#include "IfInput.h"
#include "IfMsgSocket.h"
#include "IfObjectManager.h"
#include "IfObjectProxy.h"
#include "IfOutput.h"
#include "IfVideoChannel.h"
#include "IfVideoStream.h"
#include "OvraFakeSockets.h"
#include "QApp.h"
#include "QOvraConnection.h"
#include "QOvraRecords.h"
#include "CoreTestObjects.h"
#include "CoreTestWait.h"
#include "OvraTestRecords.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace ovratest;

namespace {

QOvraServerItem item(const QString& address, int port, const QString& login = "op", const QString& password = "pw")
{
    QOvraServerItem entry;
    entry.address = address;
    entry.port = port;
    entry.login = login;
    entry.password = password;
    return entry;
}

// Writes a little-endian 32-bit value into a record.
void put32(QByteArray& record, int offset, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        record[offset + i] = char((value >> (8 * i)) & 0xff);
}

QString cString(const QByteArray& field)
{
    return QString::fromLatin1(field.constData(), int(qstrnlen(field.constData(), uint(field.size()))));
}

class OvraConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_app = std::make_unique<QApp>(m_dir.path(), QStringList{"kov", "-log_path", m_dir.filePath("logs"),
                                                                 "-settings_path", m_dir.path()},
                                       0);
    }

    void TearDown() override
    {
        m_connection.reset();
        m_scheduler.drop();
        if (m_app->connectionManager()->isConnected())
            m_app->connectionManager()->disconnect();
        m_app.reset();
    }

    // A connection publishing to `device`'s objects, or to none without one.
    void create(const QOvraServerItem& entry, IfDeviceInfo* device = nullptr)
    {
        m_connection = std::make_unique<QOvraConnection>(device, m_app.get(), entry, &m_scheduler, &m_sockets,
                                                         nullptr);
    }

    // Starts the application's task thread and gives the server's device
    // entry, for a connection that publishes to the application's objects.
    QIfPtr<IfDeviceInfo> startedDevice()
    {
        m_app->taskSchedulerThread()->start(QThread::InheritPriority);
        if (!coretest::waitUntil([&] { return m_app->isStarted(); }, 20000))
            return {};
        return coretest::device(m_app.get(), "ovra.001");
    }

    template <class IfX>
    QIfPtr<IfX> object(const QString& name)
    {
        return coretest::object<IfX>(m_app.get(), name);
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
    std::unique_ptr<QOvraConnection> m_connection;
};

} // namespace

TEST_F(OvraConnectionTest, LinksGoToThePortAndTheNextOneIn16Bits)
{
    struct Case
    {
        int port;
        quint16 link0;
        quint16 link1;
    };
    const Case cases[] = {{4000, 4000, 4001}, {65535, 65535, 0}, {70000, 4464, 4465}};
    for (const Case& c : cases) {
        FakeSocketFactory sockets;
        QOvraConnection connection(nullptr, m_app.get(), item("127.0.0.1", c.port), &m_scheduler, &sockets,
                                   nullptr);
        ASSERT_EQ(2, sockets.created());
        EXPECT_EQ("127.0.0.1", sockets.last(0)->host());
        EXPECT_EQ(c.link0, sockets.last(0)->port()) << c.port;
        EXPECT_EQ(c.link1, sockets.last(1)->port()) << c.port;
        EXPECT_EQ(QString(), connection.stateText());
    }
}

TEST_F(OvraConnectionTest, EmptyAddressCreatesNoLinkAndKeepsTheEntry)
{
    create(item(QString(), 4000));
    EXPECT_EQ(0, m_sockets.requests());
    EXPECT_EQ(QString(), m_connection->stateText());
    EXPECT_EQ(4000, m_connection->serverItem().port);
    m_scheduler.advance(10000);
    EXPECT_EQ(0, m_sockets.requests());
}

TEST_F(OvraConnectionTest, LoginRecordsCarryAtMost28LatinCharacters)
{
    const QString longLogin = QString(40, QLatin1Char('L'));
    create(item("10.0.0.1", 4000, longLogin, QString::fromUtf8("p\u20acw")));
    m_sockets.last(0)->setState(IfMsgSocket::Connected);
    m_sockets.last(1)->setState(IfMsgSocket::Connected);

    const auto login0 = m_sockets.last(0)->sent(QOvraRecords::kLogin);
    ASSERT_EQ(1u, login0.size());
    const QByteArray record = login0[0].payload;
    ASSERT_EQ(61, record.size());
    EXPECT_EQ(QString(28, QLatin1Char('L')), cString(record.mid(0, 30)));
    EXPECT_EQ(QByteArray(2, '\0'), record.mid(28, 2));
    EXPECT_EQ("p?w", cString(record.mid(30, 30)));
    EXPECT_EQ(char(0x40), record.at(60));

    const auto login1 = m_sockets.last(1)->sent(QOvraRecords::kEventLogin);
    ASSERT_EQ(1u, login1.size());
    EXPECT_EQ(60, login1[0].payload.size());
    EXPECT_EQ(record.left(60), login1[0].payload);
}

// An empty configured login and password stand for the core connection's
// (single sign-on at the management server); the configured entry stays as
// it was, and the password never reaches the log.
TEST_F(OvraConnectionTest, EmptyCredentialsFallBackToTheCoreConnection)
{
    m_app->taskSchedulerThread()->start(QThread::InheritPriority);
    ASSERT_TRUE(coretest::waitUntil([&] { return m_app->isStarted(); }, 20000));
    ASSERT_TRUE(m_app->connectionManager()->connect("profile", "operator", "s3cret-pass"));

    create(item("10.0.0.1", 4000, QString(), QString()));
    m_sockets.last(0)->setState(IfMsgSocket::Connecting);
    m_sockets.last(0)->setState(IfMsgSocket::Connected);
    const auto login = m_sockets.last(0)->sent(QOvraRecords::kLogin);
    ASSERT_EQ(1u, login.size());
    EXPECT_EQ("operator", cString(login[0].payload.mid(0, 30)));
    EXPECT_EQ("s3cret-pass", cString(login[0].payload.mid(30, 30)));
    EXPECT_EQ(QString(), m_connection->serverItem().login);
    EXPECT_EQ(QString(), m_connection->serverItem().password);

    m_sockets.last(0)->deliver(QOvraRecords::kLoginReply, loginReply(1));
    const QStringList lines = logLines();
    EXPECT_TRUE(lines.filter("Access denied").size() == 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter("s3cret-pass").isEmpty());
}

TEST_F(OvraConnectionTest, StatusTextsFollowLinksAndLoginReplies)
{
    create(item("10.0.0.1", 4000));
    FakeSocket* link0 = m_sockets.last(0);
    FakeSocket* link1 = m_sockets.last(1);

    link0->setState(IfMsgSocket::Connecting);
    link1->setState(IfMsgSocket::Connecting);
    EXPECT_EQ("Connecting...", m_connection->stateText());
    const QStringList logged = logLines().filter("OVRA connection").filter("10.0.0.1").filter("Connecting...");
    EXPECT_EQ(1, logged.size()) << logLines().join('\n').toStdString();

    link0->setState(IfMsgSocket::Connected);
    // A result the client does not know keeps the text it had.
    link0->deliver(QOvraRecords::kLoginReply, loginReply(7));
    EXPECT_EQ("Connecting...", m_connection->statusText(0));

    link0->deliver(QOvraRecords::kLoginReply, loginReply(0, 0x3, 0x5, "Main Hall"));
    EXPECT_EQ("Connected / Connecting...", m_connection->stateText());

    link1->setState(IfMsgSocket::Connected);
    link1->deliver(QOvraRecords::kEventLoginReply, loginReply(0));
    EXPECT_EQ("Main Hall", m_connection->stateText());

    struct Case
    {
        qint32 result;
        const char* text;
    };
    const Case refusals[] = {{1, "Access denied"},
                             {2, "Maximum connection count"},
                             {3, "Time expired"},
                             {4, "Time restriction"}};
    for (const Case& c : refusals) {
        link1->clearSent();
        link1->deliver(QOvraRecords::kEventLoginReply, loginReply(c.result));
        EXPECT_EQ(QString("Connected / ") + c.text, m_connection->stateText());
        // Whatever the result, the event link is started.
        EXPECT_EQ(1u, link1->sent(QOvraRecords::kEventStart).size());
        EXPECT_EQ(1u, link1->sent(QOvraRecords::kEventStates).size());
    }
}

TEST_F(OvraConnectionTest, SuccessfulLoginAsksForNamesStatesAndLiveVideo)
{
    create(item("10.0.0.1", 4000));
    FakeSocket* link0 = m_sockets.last(0);
    link0->setState(IfMsgSocket::Connected);
    link0->clearSent();
    QByteArray reply = loginReply(0, 0x1, 0x3, QByteArray(30, 'N'));
    put32(reply, 16, quint32(0x80000001u)); // inputs 0 and 31
    put32(reply, 20, quint32(0x2u));        // output 1
    put32(reply, 32, quint32(0x4u));        // audio 2
    link0->deliver(QOvraRecords::kLoginReply, reply);
    EXPECT_EQ("Connected", m_connection->statusText(0));
    FakeSocket* link1 = m_sockets.last(1);
    link1->setState(IfMsgSocket::Connected);
    link1->deliver(QOvraRecords::kEventLoginReply, loginReply(0));
    // A name field without a zero byte gives its first 29 characters.
    EXPECT_EQ(QString(29, QLatin1Char('N')), m_connection->stateText());

    std::vector<std::pair<int, int>> names;
    for (const SentRecord& record : link0->sent(QOvraRecords::kRequestName))
        if (names.size() < 7)
            names.emplace_back(quint8(record.payload.at(0)), quint8(record.payload.at(1)));
    const std::vector<std::pair<int, int>> expected = {{1, 0}, {1, 1}, {5, 2}, {2, 0}, {2, 31}, {3, 1}, {4, 0}};
    EXPECT_EQ(expected, names);
    // Camera 1 is in the archive mask only: it is named and sized too.
    const auto sizes = link0->sent(QOvraRecords::kStreamSize);
    ASSERT_GE(sizes.size(), 2u);
    EXPECT_EQ(44, sizes[0].payload.size());
    EXPECT_EQ(0, qFromLittleEndian<qint32>(sizes[0].payload.constData()));
    EXPECT_EQ(-1, qFromLittleEndian<qint32>(sizes[0].payload.constData() + 4));
    EXPECT_EQ(1, qFromLittleEndian<qint32>(sizes[1].payload.constData()));
    const auto session = link0->sent(QOvraRecords::kStartSession);
    ASSERT_FALSE(session.empty());
    EXPECT_EQ(1u, qFromLittleEndian<quint32>(session[0].payload.constData()));
    const auto live = link0->sent(QOvraRecords::kLiveMask);
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(0x1u, qFromLittleEndian<quint32>(live[0].payload.constData()));
}

TEST_F(OvraConnectionTest, AFailedLinkAloneIsRebuiltAfter3000Ms)
{
    create(item("10.0.0.1", 4000));
    FakeSocket* link0 = m_sockets.last(0);
    FakeSocket* link1 = m_sockets.last(1);
    link0->setState(IfMsgSocket::Connected);
    link1->setState(IfMsgSocket::Connected);

    link0->setState(IfMsgSocket::Error, "Connection reset by peer");
    EXPECT_EQ("Connection reset by peer", m_connection->statusText(0));
    EXPECT_EQ(1, logLines().filter("Connection reset by peer").size());
    m_scheduler.advance(2999);
    EXPECT_EQ(1, m_sockets.count(0));
    m_scheduler.advance(1);
    ASSERT_EQ(2, m_sockets.count(0));
    EXPECT_TRUE(link0->isClosed());
    EXPECT_EQ(1, m_sockets.last(0)->connects());
    EXPECT_EQ(4000, m_sockets.last(0)->port());
    EXPECT_EQ(1, m_sockets.count(1));
    EXPECT_FALSE(link1->isClosed());

    // Link 1 on its own likewise.
    link1->setState(IfMsgSocket::Error, "gone");
    EXPECT_EQ("gone", m_connection->statusText(1));
    m_scheduler.advance(3000);
    EXPECT_EQ(2, m_sockets.count(1));
    EXPECT_EQ(4001, m_sockets.last(1)->port());
    EXPECT_EQ(2, m_sockets.count(0));
}

// A link whose socket cannot be created is tried again 3000 ms later, like a
// link that failed, instead of never.
TEST_F(OvraConnectionTest, ALinkWhoseSocketCannotBeCreatedIsRetried)
{
    m_sockets.failNext(3);
    create(item("10.0.0.1", 4000));
    EXPECT_EQ(2, m_sockets.requests());
    EXPECT_EQ(0, m_sockets.created());
    m_scheduler.advance(2999);
    EXPECT_EQ(2, m_sockets.requests());
    m_scheduler.advance(1);
    // Link 0's second try fails once more, link 1's succeeds.
    EXPECT_EQ(4, m_sockets.requests());
    EXPECT_EQ(0, m_sockets.count(0));
    EXPECT_EQ(1, m_sockets.count(1));
    m_scheduler.advance(3000);
    EXPECT_EQ(1, m_sockets.count(0));
    EXPECT_EQ(1, m_sockets.last(0)->connects());
    m_scheduler.advance(30000);
    EXPECT_EQ(5, m_sockets.requests());
}

// Records shorter than their size or with bad channel numbers are read only
// as far as they go (AddressSanitizer watches the reads).
TEST_F(OvraConnectionTest, MalformedRecordsAreIgnoredWithoutReadingPastThem)
{
    create(item("10.0.0.1", 4000));
    FakeSocket* link0 = m_sockets.last(0);
    FakeSocket* link1 = m_sockets.last(1);
    link0->setState(IfMsgSocket::Connected);
    link1->setState(IfMsgSocket::Connected);

    QByteArray header(21, '\0');
    QByteArray tooLong = header;
    put32(tooLong, 17, quint32(100));
    QByteArray badChannel = header + QByteArray(16, '\1');
    badChannel[14] = char(32);
    put32(badChannel, 17, quint32(16));
    QByteArray negative = header;
    put32(negative, 17, quint32(-5));
    // (Short login replies have a test of their own: they end the link.)
    const QByteArray cases0[] = {QByteArray(), QByteArray(3, '\x7f'), header.left(20), tooLong, badChannel,
                                 negative};
    for (const QByteArray& payload : cases0) {
        for (quint32 type : {6u, 7u, 8u, 9u, 14u, 30u, 99u})
            link0->deliver(type, payload);
    }
    QByteArray camera(35, '\0');
    camera[0] = char(40);
    link0->deliver(QOvraRecords::kCamera, camera);
    for (const QByteArray& payload : {QByteArray(), QByteArray(5, '\xff'), QByteArray(300, '\xff')})
        for (quint32 type : {10u, 37u, 42u, 43u})
            link1->deliver(type, payload);

    // The connection still serves good records: both logins, the live
    // camera asked for, the server's name reported.
    link0->clearSent();
    link0->deliver(QOvraRecords::kLoginReply, loginReply(0, 0x1, 0, "Main Hall"));
    link1->deliver(QOvraRecords::kEventLoginReply, loginReply(0));
    EXPECT_EQ("Main Hall", m_connection->stateText());
    const auto live = link0->sent(QOvraRecords::kLiveMask);
    ASSERT_EQ(1u, live.size());
    EXPECT_EQ(0x1u, qFromLittleEndian<quint32>(live[0].payload.constData()));
    EXPECT_EQ(1u, link1->sent(QOvraRecords::kEventStart).size());
}

// A login reply shorter than its 68 bytes is no success with every mask 0
// but a failed login: shown and logged as a refusal, the link given up at
// once (no "Closed" over the reason) and rebuilt 3000 ms later.
TEST_F(OvraConnectionTest, AShortLoginReplyIsAFailedLoginAndTheLinkIsRebuilt)
{
    create(item("10.0.0.1", 4000));
    FakeSocket* link0 = m_sockets.last(0);
    FakeSocket* link1 = m_sockets.last(1);
    link0->setState(IfMsgSocket::Connected);
    link1->setState(IfMsgSocket::Connected);
    link0->deliver(QOvraRecords::kLoginReply, loginReply(0, 0x3, 0x3, "Main Hall").left(67));
    link1->deliver(QOvraRecords::kEventLoginReply, loginReply(0).left(32));

    EXPECT_EQ("Invalid login reply", m_connection->stateText());
    for (FakeSocket* link : {link0, link1}) {
        EXPECT_TRUE(link->isClosed());
        // The login record only: nothing published, no event start.
        EXPECT_EQ(1u, link->allSent().size());
    }
    const QStringList lines = logLines().filter("OVRA connection");
    EXPECT_EQ(1, lines.filter("Invalid login reply").size()) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter("Closed").isEmpty());

    m_scheduler.advance(2999);
    EXPECT_EQ(1, m_sockets.count(0));
    EXPECT_EQ(1, m_sockets.count(1));
    m_scheduler.advance(1);
    ASSERT_EQ(2, m_sockets.count(0));
    ASSERT_EQ(2, m_sockets.count(1));
    link0 = m_sockets.last(0);
    link1 = m_sockets.last(1);
    link0->setState(IfMsgSocket::Connected);
    link1->setState(IfMsgSocket::Connected);
    link0->deliver(QOvraRecords::kLoginReply, loginReply(0, 0x3, 0x3, "Main Hall"));
    link1->deliver(QOvraRecords::kEventLoginReply, loginReply(0));
    EXPECT_EQ("Main Hall", m_connection->stateText());
}

// A video record above 16 MiB is refused with a log line before anything is
// allocated for it; the next good one is taken as before.
TEST_F(OvraConnectionTest, OversizedVideoRecordsAreRefusedBeforeAllocating)
{
    create(item("10.0.0.1", 4000));
    FakeSocket* link0 = m_sockets.last(0);
    link0->setState(IfMsgSocket::Connected);
    link0->deliver(QOvraRecords::kLoginReply, loginReply(0, 0x1));

    const qint32 length = 16 * 1024 * 1024 + 1;
    QByteArray record(21 + length, '\0');
    put32(record, 17, quint32(length));
    // A valid H.264 codec word: without the limit this would be copied.
    record[21] = char(0xAC);
    record[22] = char(0x82);
    record[23] = char(0x12);
    record[24] = char(0x18);
    const qint64 before = m_app->frameAllocator()->totalBytes();
    link0->deliver(QOvraRecords::kVideoFrame, record);
    EXPECT_LT(m_app->frameAllocator()->totalBytes() - before, qint64(length));
    const QStringList refused = logLines().filter("OVRA connection").filter("16777217");
    EXPECT_EQ(1, refused.size()) << logLines().join('\n').toStdString();
}

// A viewer who subscribes while the links are being made: nothing is queued
// ahead of the login records, and link 0's login sends what is wanted now:
// the camera's size, the live cameras, the direct stream that has a viewer.
// The listened audio channel is asked for once both links are logged in,
// again after link 1 was rebuilt. The server's own object attaches only
// while both logins stand.
TEST_F(OvraConnectionTest, RecordsWaitForTheLoginsWhichSendTheCurrentState)
{
    const QIfPtr<IfDeviceInfo> device = startedDevice();
    ASSERT_TRUE(device);
    const QIfPtr<IfVideoChannel> channel = object<IfVideoChannel>("video.live.0.ovra.001.5");
    const QIfPtr<IfAudioChannel> audio = object<IfAudioChannel>("audio.live.0.ovra.001.2");
    const QIfPtr<IfObjectProxy> server = object<IfObjectProxy>("ovra.001");
    ASSERT_TRUE(channel && audio && server);

    create(item("10.0.0.1", 4000), device.get());
    EXPECT_EQ(1, channel->motionWindowCount());
    FakeSocket* link0 = m_sockets.last(0);
    FakeSocket* link1 = m_sockets.last(1);
    link0->setState(IfMsgSocket::Connecting);
    link1->setState(IfMsgSocket::Connecting);
    int viewer = 0;
    ASSERT_TRUE(channel->stream(2)->subscribeLive(&viewer, 320, 240));
    ASSERT_TRUE(channel->stream(0)->subscribeLive(&viewer, 320, 240));
    ASSERT_TRUE(audio->subscribeLive());
    m_scheduler.advance(0);
    link0->setState(IfMsgSocket::Connected);
    link1->setState(IfMsgSocket::Connected);
    link1->deliver(QOvraRecords::kEventLoginReply, loginReply(0));
    m_scheduler.advance(0);
    ASSERT_EQ(1u, link0->allSent().size());
    EXPECT_EQ(QOvraRecords::kLogin, link0->allSent()[0].type);
    EXPECT_TRUE(link1->sent(QOvraRecords::kAudioRequest).empty());
    EXPECT_EQ(nullptr, m_sockets.last(5));
    EXPECT_FALSE(server->isAttached());

    QByteArray reply = loginReply(0, 0x20, 0);
    put32(reply, 32, 0x4u); // audio channel 2
    link0->deliver(QOvraRecords::kLoginReply, reply);
    const auto sizes = link0->sent(QOvraRecords::kStreamSize);
    ASSERT_EQ(1u, sizes.size());
    EXPECT_EQ(5, qFromLittleEndian<qint32>(sizes[0].payload.constData()));
    EXPECT_EQ(320, qFromLittleEndian<qint32>(sizes[0].payload.constData() + 4));
    EXPECT_EQ(240, qFromLittleEndian<qint32>(sizes[0].payload.constData() + 8));
    const auto live = link0->sent(QOvraRecords::kLiveMask);
    ASSERT_EQ(1u, live.size());
    EXPECT_EQ(0x20u, qFromLittleEndian<quint32>(live[0].payload.constData()));
    // Stream 0's own connection, to the base port.
    ASSERT_NE(nullptr, m_sockets.last(5));
    EXPECT_EQ(4000, m_sockets.last(5)->port());
    const auto listened = link1->sent(QOvraRecords::kAudioRequest);
    ASSERT_EQ(1u, listened.size());
    EXPECT_EQ(0x4u, qFromLittleEndian<quint32>(listened[0].payload.constData()));
    m_scheduler.advance(0);
    EXPECT_TRUE(server->isAttached());

    // Link 1 fails: the server counts as away at once; its login comes back
    // after 3000 ms and asks for the listened channel again.
    link1->setState(IfMsgSocket::Error, "reset");
    m_scheduler.advance(0);
    EXPECT_FALSE(server->isAttached());
    m_scheduler.advance(3000);
    link1 = m_sockets.last(1);
    link1->setState(IfMsgSocket::Connected);
    link1->deliver(QOvraRecords::kEventLoginReply, loginReply(0));
    ASSERT_EQ(1u, link1->sent(QOvraRecords::kAudioRequest).size());
    m_scheduler.advance(0);
    EXPECT_TRUE(server->isAttached());

    channel->stream(2)->unsubscribeLive(&viewer);
    channel->stream(0)->unsubscribeLive(&viewer);
    audio->unsubscribeLive();
    m_scheduler.advance(0);
    m_connection.reset();
}

// The two links keep no order between them: the states asked for on link 0
// at the login may come after an event that the server sent on link 1 once
// it had answered. An input or output with an event since the states were
// asked for keeps what the event said; the next login asks again, and its
// reply counts for every channel.
TEST_F(OvraConnectionTest, AStatesReplyDoesNotUndoAnEventThatCameBeforeIt)
{
    const QIfPtr<IfDeviceInfo> device = startedDevice();
    ASSERT_TRUE(device);
    const QIfPtr<IfInput> input0 = object<IfInput>("input.live.0.ovra.001.0");
    const QIfPtr<IfInput> input1 = object<IfInput>("input.live.0.ovra.001.1");
    const QIfPtr<IfOutput> output1 = object<IfOutput>("output.live.0.ovra.001.1");
    ASSERT_TRUE(input0 && input1 && output1);

    create(item("10.0.0.1", 4000), device.get());
    const auto login = [&](FakeSocket* link0) {
        link0->setState(IfMsgSocket::Connected);
        QByteArray reply = loginReply(0);
        put32(reply, 16, 0x3u); // inputs 0 and 1
        put32(reply, 20, 0x2u); // output 1
        link0->deliver(QOvraRecords::kLoginReply, reply);
    };
    const auto states = [](quint32 inputs, quint32 outputs) {
        QByteArray record(QOvraRecords::kIoStatesSize, '\0');
        put32(record, 0, inputs);
        put32(record, 4, outputs);
        return record;
    };
    const auto event = [](qint32 kind, qint32 index) {
        QByteArray record(QOvraRecords::kEventSize, '\0');
        put32(record, 0, quint32(kind));
        put32(record, 4, quint32(index));
        return record;
    };
    login(m_sockets.last(0));
    FakeSocket* link1 = m_sockets.last(1);
    link1->setState(IfMsgSocket::Connected);
    link1->deliver(QOvraRecords::kEventLoginReply, loginReply(0));

    // Input 0 went on and output 1 off after the server had answered.
    link1->deliver(QOvraRecords::kEvent, event(22, 0));
    link1->deliver(QOvraRecords::kEvent, event(11, 1));
    m_sockets.last(0)->deliver(QOvraRecords::kIoStates, states(0x2, 0x2));
    // Input 1, which had no event, takes the reply; the reply's changes
    // reach the objects in order, so the others have been decided by then.
    ASSERT_TRUE(coretest::waitUntil([&] { return input1->isActive(); }, 20000));
    EXPECT_TRUE(input0->isActive());
    EXPECT_FALSE(output1->isActive());

    // A new login of link 0 asks for the states again: the reply decides.
    m_sockets.last(0)->setState(IfMsgSocket::Error, "reset");
    m_scheduler.advance(3000);
    login(m_sockets.last(0));
    m_sockets.last(0)->deliver(QOvraRecords::kIoStates, states(0x0, 0x2));
    ASSERT_TRUE(coretest::waitUntil([&] { return output1->isActive(); }, 20000));
    EXPECT_FALSE(input0->isActive());
    EXPECT_FALSE(input1->isActive());
    m_connection.reset();
}
