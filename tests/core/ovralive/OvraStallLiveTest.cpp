// Recording servers that stop talking without closing: a login that gets no
// reply, a record stalled in the middle or sent a byte a second. Core gives
// the link up after the stall time-out (shortened here through its option),
// says so in the status and the log, and is back once the server behaves.
// A server that is merely silent between records is left alone. A record
// larger than any a server sends ends the link before it is read.

#include "IfArchive.h"
#include "IfArchiveReader.h"
#include "IfVideoChannel.h"
#include "OvraLiveSupport.h"
#include "OvraSimRecording.h"
#include "OvraSimStall.h"

#include <chrono>

using namespace ovratest;
using namespace std::chrono_literals;
using ovrasim::OvraSimLogEntry;
using ovrasim::OvraSimStall;

namespace {

constexpr int kStallTimeoutMs = 2000;

// A core whose stall time-out is short, connected to one server of one camera.
class StallFixture
{
public:
    StallFixture()
        : m_sim(startSim(sizedSimConfig(1, kLiveWidth, kLiveHeight)))
        , m_core({"-ovraStallTimeout", QString::number(kStallTimeoutMs)})
    {
        m_core.writeServerList({serverItem("127.0.0.1", m_sim->port(), "op", "pw")});
        m_channel = m_core.object<IfVideoChannel>(liveVideoObject(0));
    }

    ovrasim::OvraSimServer& sim() { return *m_sim; }
    LiveCore& core() { return m_core; }
    IfVideoStream* stream(int index) { return m_channel ? m_channel->stream(index) : nullptr; }

    // Waits until the server's state text has been `text`: it may pass, as
    // the link is rebuilt 3000 ms after it failed.
    bool sawState(const QString& text)
    {
        return waitUntil([&] { return m_core.serverStates() == QStringList{text}; });
    }

    // Core log lines with all the given parts.
    QStringList logLines(const QStringList& parts)
    {
        QStringList lines = m_core.logLines();
        for (const QString& part : parts)
            lines = lines.filter(part);
        return lines;
    }

    bool waitForLogLine(const QStringList& parts)
    {
        return waitUntil([&] { return !logLines(parts).isEmpty(); });
    }

    int openedConnections(int link)
    {
        int count = 0;
        for (const auto& entry : m_sim->log().entries())
            count += entry.kind == OvraSimLogEntry::Opened && entry.link == link ? 1 : 0;
        return count;
    }

private:
    std::unique_ptr<ovrasim::OvraSimServer> m_sim;
    LiveCore m_core;
    QIfPtr<IfVideoChannel> m_channel;
};

// Subscribes to a stream for as long as it lives.
class Viewer
{
public:
    explicit Viewer(IfVideoStream* stream) : m_stream(stream)
    {
        EXPECT_TRUE(m_stream && m_stream->subscribeLive(this, kLiveWidth, kLiveHeight));
    }
    ~Viewer()
    {
        if (m_stream)
            m_stream->unsubscribeLive(this);
    }
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    bool picturesAfter(qint64 after) { return waitUntil([&] { return hasPictureAfter(m_stream, after, kLiveWidth, kLiveHeight); }); }

private:
    IfVideoStream* m_stream;
};

struct RecordStallCase
{
    const char* name;
    int link;
    OvraSimStall stall;
};

void PrintTo(const RecordStallCase& c, std::ostream* out)
{
    *out << c.name;
}

class OvraRecordStall : public ::testing::TestWithParam<RecordStallCase>
{
};

} // namespace

// Half a record and then silence, or a byte a second: the link is closed at
// the time-out, the status shows why, one log line names the server and the
// link, and the link comes back 3000 ms later.
TEST_P(OvraRecordStall, TheLinkIsClosedAndRebuiltWithOneLogLineNamingTheServer)
{
    const RecordStallCase& c = GetParam();
    StallFixture f;
    ASSERT_TRUE(f.core().connect());
    Viewer viewer(f.stream(2));
    ASSERT_TRUE(viewer.picturesAfter(-1));
    ASSERT_TRUE(f.sawState("OvraSim"));

    f.sim().setStall(c.link, c.stall);
    // Link 1 carries events only when something happens.
    if (c.link == 1)
        f.sim().setInput(0, true);
    const QString status = QStringLiteral("No complete frame within %1 ms").arg(kStallTimeoutMs);
    const QString state = c.link == 0 ? status + " / Connected" : "Connected / " + status;
    EXPECT_TRUE(f.sawState(state)) << f.core().serverStates().join(',').toStdString();
    f.sim().setStall(c.link, OvraSimStall::None);

    const QString where =
        QStringLiteral("on link %1 of 127.0.0.1:%2").arg(c.link).arg(f.sim().port() + c.link);
    ASSERT_TRUE(f.waitForLogLine({status, where}));
    EXPECT_EQ(1, f.logLines({status}).size()) << f.logLines({status}).join('\n').toStdString();
    EXPECT_EQ(1, f.logLines({status, "OVRA connection", "127.0.0.1"}).size());

    const qint64 seen = lastFrameTime(f.stream(2));
    EXPECT_TRUE(f.sawState("OvraSim"));
    EXPECT_EQ(2, f.openedConnections(c.link));
    EXPECT_TRUE(viewer.picturesAfter(seen));
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, OvraRecordStall,
    ::testing::Values(RecordStallCase{"MainLinkStopsMidRecord", 0, OvraSimStall::MidRecord},
                      RecordStallCase{"MainLinkTrickles", 0, OvraSimStall::Trickle},
                      RecordStallCase{"EventLinkStopsMidRecord", 1, OvraSimStall::MidRecord},
                      RecordStallCase{"EventLinkTrickles", 1, OvraSimStall::Trickle}),
    [](const ::testing::TestParamInfo<RecordStallCase>& info) { return std::string(info.param.name); });

// A server that takes the login record and never answers: each link fails
// its login at the time-out ("No login reply", logged) and tries again 3000
// ms later; once the server answers, the pictures come. A direct stream
// does the same on its own connection.
TEST(OvraStallLive, ALoginWithoutReplyFailsAndIsTriedAgain)
{
    StallFixture f;
    f.sim().setStall(0, OvraSimStall::NoLoginReply);
    f.sim().setStall(1, OvraSimStall::NoLoginReply);
    ASSERT_TRUE(f.sim().sync());
    Viewer live(f.stream(2));
    ASSERT_TRUE(f.core().connect());

    EXPECT_TRUE(f.sawState("No login reply")) << f.core().serverStates().join(',').toStdString();
    ASSERT_TRUE(f.waitForLogLine({"No login reply", "OVRA connection", "127.0.0.1"}));
    ASSERT_TRUE(f.waitForLogLine({"No login reply (link 1)", "OVRA connection"}));
    EXPECT_TRUE(waitUntil([&] { return f.openedConnections(0) >= 2 && f.openedConnections(1) >= 2; }));

    f.sim().setStall(0, OvraSimStall::None);
    f.sim().setStall(1, OvraSimStall::None);
    EXPECT_TRUE(f.sawState("OvraSim"));
    EXPECT_TRUE(live.picturesAfter(-1));

    // Stream 0 comes over a connection of its own, made when it is first watched.
    f.sim().setStall(0, OvraSimStall::NoLoginReply);
    ASSERT_TRUE(f.sim().sync());
    Viewer direct(f.stream(0));
    ASSERT_TRUE(f.waitForLogLine({"No login reply", "Video channel  1: stream 1", "127.0.0.1"}));
    f.sim().setStall(0, OvraSimStall::None);
    EXPECT_TRUE(direct.picturesAfter(-1));
    EXPECT_EQ(QStringList{"OvraSim"}, f.core().serverStates());
}

// The archive connections of recorded video fail a login without reply the
// same way and log in once the server answers.
TEST(OvraStallLive, ArchiveConnectionsFailALoginWithoutReplyAndLogInLater)
{
    StallFixture f;
    ASSERT_TRUE(f.core().connect());
    ASSERT_TRUE(f.sawState("OvraSim"));
    // The event link stays logged in; new connections to port + 1 get no answer.
    f.sim().setStall(1, OvraSimStall::NoLoginReply);
    ASSERT_TRUE(f.sim().sync());
    IfArchiveReader* reader = f.core().app().archive()->reader(0);
    ASSERT_NE(nullptr, reader);
    reader->setMapRange(ovrasim::OvraSimRecording::kBegin, ovrasim::OvraSimRecording::kEnd);

    ASSERT_TRUE(f.waitForLogLine({"No login reply", "ovra archive connection 0", "127.0.0.1"}));
    const uint64_t mark = f.sim().log().lastSeq();
    f.sim().setStall(1, OvraSimStall::None);
    // Record 1000 follows an archive connection's accepted login.
    EXPECT_TRUE(f.sim().log().waitForRecord(1, 1000, 30s, mark).has_value());
    EXPECT_EQ(QStringList{"OvraSim"}, f.core().serverStates());
    reader->setMapRange(0, 0);
}

// A server that answers the logins and then sends nothing, as one whose
// cameras have no signal, keeps its links: no time-out, no reconnect.
TEST(OvraStallLive, SilenceAfterTheLoginKeepsTheLinks)
{
    StallFixture f;
    ASSERT_TRUE(f.core().connect());
    ASSERT_TRUE(f.sawState("OvraSim"));
    f.sim().setStall(0, OvraSimStall::SilentAfterLogin);
    f.sim().setStall(1, OvraSimStall::SilentAfterLogin);
    ASSERT_TRUE(f.sim().sync());

    // Three time-outs long, nothing may happen.
    EXPECT_FALSE(waitUntil([&] { return f.openedConnections(0) + f.openedConnections(1) > 2; }, 3 * kStallTimeoutMs));
    EXPECT_EQ(QStringList{"OvraSim"}, f.core().serverStates());
    EXPECT_TRUE(f.logLines({"No complete frame"}).isEmpty());
    EXPECT_TRUE(f.logLines({"No login reply"}).isEmpty());
}

// A record longer than the largest a recording server sends (a video frame
// of the largest payload taken) is not read into memory: the link ends as
// after a socket error, and comes back.
TEST(OvraStallLive, ARecordLargerThanAnyServerSendsEndsTheLinkUnread)
{
    StallFixture f;
    ASSERT_TRUE(f.core().connect());
    Viewer viewer(f.stream(2));
    ASSERT_TRUE(viewer.picturesAfter(-1));
    ASSERT_TRUE(f.sawState("OvraSim"));

    const quint32 limit = 16 * 1024 * 1024 + 64;
    f.sim().sendRecord(0, 999, std::vector<uint8_t>(limit + 1, 0));
    const QString error = QStringLiteral("Frame length %1 exceeds the limit of %2 bytes").arg(limit + 1).arg(limit);
    ASSERT_TRUE(f.waitForLogLine({error, "OVRA connection", "127.0.0.1"}));
    const qint64 seen = lastFrameTime(f.stream(2));
    EXPECT_TRUE(f.sawState("OvraSim"));
    EXPECT_TRUE(viewer.picturesAfter(seen));
}
