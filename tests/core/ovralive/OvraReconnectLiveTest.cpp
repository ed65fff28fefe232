// Live video and audio after every (re)connect, end to end against the
// simulated recording server: viewers and listeners who came before the
// connection was built or rebuilt, a server restarted with other cameras,
// the frame rates of the direct streams, and servers whose login is refused
// or cut short.

#include "IfAudioChannel.h"
#include "IfNotify.h"
#include "IfSchedulerItemCommands.h"
#include "IfSchedulerTaskCommands.h"
#include "IfVideoChannel.h"
#include "OvraLiveSupport.h"

#include <chrono>

using namespace ovratest;
using namespace std::chrono_literals;
using ovrasim::OvraSimLogEntry;
using ovrasim::OvraSimRecordLog;

namespace {


// Waits for the first record of the type from a stream connection after
// `afterSeq`.
std::optional<OvraSimLogEntry> waitStreamRecord(const OvraSimRecordLog& log, uint32_t type, uint64_t afterSeq)
{
    std::optional<OvraSimLogEntry> found;
    log.waitFor(
        [&](const OvraSimRecordLog::Entries& entries) {
            for (const auto& entry : entries)
                if (entry.seq > afterSeq && entry.isRecord(0, type) && entry.role == ovrasim::OvraSimRole::Stream) {
                    found = entry;
                    return true;
                }
            return false;
        },
        30s);
    return found;
}

// Subscribes a counter to a notifier for as long as it lives.
class Subscription
{
public:
    Subscription(IfNotify* notifier, NotifyCounter* counter) : m_notifier(notifier), m_counter(counter)
    {
        m_notifier->subscribe(m_counter, 0);
    }
    ~Subscription() { m_notifier->unsubscribe(m_counter, 0); }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

private:
    IfNotify* m_notifier;
    NotifyCounter* m_counter;
};

} // namespace

// A viewer of stream 0 who subscribed before the server connection existed,
// and who stays while it is rebuilt by a core reconnect and by an edit of
// the server list, gets pictures over the direct stream each time.
TEST(OvraReconnectLive, DirectStreamsServeViewersWhoCameBeforeTheConnection)
{
    auto simA = startSim(liveSimConfig(2));
    auto simB = startSim(liveSimConfig(2));
    LiveCore core;
    core.writeServerList({serverItem("127.0.0.1", simA->port(), "op", "pw")});
    QIfPtr<IfVideoChannel> channel = core.object<IfVideoChannel>(liveVideoObject(1));
    ASSERT_TRUE(channel);
    IfVideoStream* stream = channel->stream(0);
    ASSERT_NE(nullptr, stream);
    int viewer = 0;
    ASSERT_TRUE(stream->subscribeLive(&viewer, kLiveWidth, kLiveHeight));

    ASSERT_TRUE(core.connect());
    EXPECT_TRUE(waitStreamRecord(simA->log(), 13, 0).has_value());
    EXPECT_TRUE(waitUntil([&] { return hasLivePictureAfter(stream, -1); }));

    // The core connection goes down and up again.
    ASSERT_TRUE(core.app().connectionManager()->disconnect());
    qint64 seen = lastFrameTime(stream);
    uint64_t mark = simA->log().lastSeq();
    ASSERT_TRUE(core.connect());
    EXPECT_TRUE(waitStreamRecord(simA->log(), 13, mark).has_value());
    EXPECT_TRUE(waitUntil([&] { return hasLivePictureAfter(stream, seen); }));

    // The server list now names server B in that slot.
    seen = lastFrameTime(stream);
    QIfPtr<IfSetOvraServerList> set = core.command<IfSetOvraServerList>(
        "SetOvraServerList", [&](IfSetOvraServerList::Request& request) {
            request.serverList.servers = {serverItem("127.0.0.1", simB->port(), "op", "pw")};
        });
    ASSERT_TRUE(set && set->isSucceeded());
    const auto asked = waitStreamRecord(simB->log(), 13, 0);
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(1u << 1, asked->u32(0));
    EXPECT_TRUE(waitUntil([&] { return hasLivePictureAfter(stream, seen); }));
    stream->unsubscribeLive(&viewer);
}

// A listener who came before the login hears the channel; after link 1 was
// lost and logged in again, the audio comes back at its rate.
TEST(OvraReconnectLive, AudioComesBackAfterLink1LogsInAgain)
{
    ovrasim::OvraSimConfig config = liveSimConfig(1);
    config.encodeVideo = false;
    auto sim = startSim(config);
    LiveCore core;
    core.writeServerList({serverItem("127.0.0.1", sim->port(), "op", "pw")});
    QIfPtr<IfAudioChannel> audio = core.object<IfAudioChannel>(QStringLiteral("audio.live.0.ovra.001.1"));
    ASSERT_TRUE(audio);
    QIfPtr<NotifyCounter> frames(new NotifyCounter);
    Subscription heard(audio->frameNotify(), frames.get());
    ASSERT_TRUE(audio->subscribeLive());

    ASSERT_TRUE(core.connect());
    const auto request = sim->log().waitForRecord(1, 39, 30s);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(1u << 1, request->u32(0));
    // The server sends a block every 100 ms; silence gives 0.
    EXPECT_GE(frames->ratePerSecond(5), 3.0);

    const uint64_t mark = sim->log().lastSeq();
    sim->closeLink(1);
    ASSERT_TRUE(sim->log().waitForRecord(1, 39, 30s, mark).has_value());
    EXPECT_GE(frames->ratePerSecond(5), 3.0);
    audio->unsubscribeLive();
}

// The server comes back with cameras 1 to 3 where it had 0 and 1: the new
// cameras show pictures, camera 0 is detached.
TEST(OvraReconnectLive, ALaterLoginAttachesTheCamerasItBringsAndDetachesThoseThatLeft)
{
    ovrasim::OvraSimConfig before = liveSimConfig(4);
    before.liveMask = 0x3u;
    auto sim = startSim(before);
    LiveCore core;
    core.writeServerList({serverItem("127.0.0.1", sim->port(), "op", "pw")});
    ASSERT_TRUE(core.connect());
    ASSERT_TRUE(waitUntil([&] { return core.serverStates() == QStringList{"OvraSim"}; }));

    QIfPtr<IfVideoChannel> left = core.object<IfVideoChannel>(liveVideoObject(0));
    QIfPtr<IfVideoChannel> added = core.object<IfVideoChannel>(liveVideoObject(3));
    ASSERT_TRUE(left && added);
    int viewer = 0;
    ASSERT_TRUE(left->stream(2)->subscribeLive(&viewer, kLiveWidth, kLiveHeight));
    ASSERT_TRUE(added->stream(2)->subscribeLive(&viewer, kLiveWidth, kLiveHeight));
    EXPECT_TRUE(waitUntil([&] { return hasLivePictureAfter(left->stream(2), -1); }));
    EXPECT_FALSE(added->isAttached());

    ovrasim::OvraSimConfig after = liveSimConfig(4);
    after.liveMask = 0xEu;
    restartSim(sim, after);
    EXPECT_TRUE(waitUntil([&] { return hasLivePictureAfter(added->stream(2), -1); }));
    EXPECT_TRUE(added->isAttached());
    EXPECT_EQ(1, added->motionWindowCount());
    EXPECT_TRUE(waitUntil([&] { return !left->isAttached(); }));
    QIfPtr<IfDeviceInfo> device = core.device("ovra.001");
    ASSERT_TRUE(device);
    const QBitArray live = device->channels("video", 1);
    EXPECT_FALSE(live.testBit(0));
    EXPECT_TRUE(live.testBit(1) && live.testBit(2) && live.testBit(3));
    left->stream(2)->unsubscribeLive(&viewer);
    added->stream(2)->unsubscribeLive(&viewer);
}

// The camera's stored frame rates reach each direct stream after its own
// login: stream 0 at the start, stream 1 started later, stream 0 again on
// the connection that replaces one the server dropped; the pictures come at
// that rate.
TEST(OvraReconnectLive, FrameRatesReachEachDirectStreamAfterItsLogin)
{
    auto sim = startSim(liveSimConfig(2));
    LiveCore core;
    core.writeServerList({serverItem("127.0.0.1", sim->port(), "op", "pw")});
    core.writeCameraSetting(0, 1, QStringLiteral("frameRate1"), 2); // 6 frames per second
    core.writeCameraSetting(0, 1, QStringLiteral("frameRate2"), 3); // 3 frames per second
    ASSERT_TRUE(core.connect());
    ASSERT_TRUE(waitUntil([&] { return core.serverStates() == QStringList{"OvraSim"}; }));
    QIfPtr<IfVideoChannel> channel = core.object<IfVideoChannel>(liveVideoObject(1));
    ASSERT_TRUE(channel);
    IfVideoStream* stream0 = channel->stream(0);
    QIfPtr<NotifyCounter> frames(new NotifyCounter);
    Subscription counted(stream0->codedDataNotify(), frames.get());
    int viewer = 0;

    // The connection's records up to its rate, which names the camera.
    const auto checkRate = [&](const OvraSimLogEntry& rate, uint32_t fps, const std::vector<uint32_t>& types) {
        EXPECT_EQ(types, recordTypes(sim->log(), rate.connection));
        EXPECT_EQ(1u, rate.u32(0));
        EXPECT_EQ(fps, rate.u32(4));
    };

    ASSERT_TRUE(stream0->subscribeLive(&viewer, kLiveWidth, kLiveHeight));
    auto rate = waitStreamRecord(sim->log(), 45, 0);
    ASSERT_TRUE(rate.has_value());
    checkRate(*rate, 6, {3, 11, 13, 45});
    // Six frames a second, not the server's 25.
    double measured = frames->ratePerSecond(6);
    EXPECT_GE(measured, 3.0);
    EXPECT_LE(measured, 15.0);

    IfVideoStream* stream1 = channel->stream(1);
    int later = 0;
    ASSERT_TRUE(stream1->subscribeLive(&later, kLiveWidth, kLiveHeight));
    const auto rate1 = waitStreamRecord(sim->log(), 45, rate->seq);
    ASSERT_TRUE(rate1.has_value());
    checkRate(*rate1, 3, {3, 11, 13, 41, 45});
    stream1->unsubscribeLive(&later);

    const uint64_t mark = sim->log().lastSeq();
    sim->closeConnection(rate->connection);
    rate = waitStreamRecord(sim->log(), 45, mark);
    ASSERT_TRUE(rate.has_value());
    checkRate(*rate, 6, {3, 11, 13, 45});
    measured = frames->ratePerSecond(6);
    EXPECT_GE(measured, 3.0);
    EXPECT_LE(measured, 15.0);
    stream0->unsubscribeLive(&viewer);
}

// A server that takes the connections but refuses the login is no
// connection: the scheduler's no-connection event fires for it (its task
// switches an output of a second server on) and ends once the server lets
// the client in (the output goes off again).
TEST(OvraReconnectLive, ARefusedLoginLetsTheNoConnectionEventFire)
{
    ovrasim::OvraSimConfig refusing = liveSimConfig(1);
    refusing.encodeVideo = false;
    refusing.loginResult[0] = 1;
    auto simA = startSim(refusing);
    ovrasim::OvraSimConfig healthy = liveSimConfig(1);
    healthy.encodeVideo = false;
    auto simB = startSim(healthy);
    LiveCore core;
    core.writeServerList({serverItem("127.0.0.1", simA->port(), "op", "pw"),
                          serverItem("127.0.0.1", simB->port(), "op", "pw")});
    ASSERT_TRUE(core.connect());
    ASSERT_TRUE(waitUntil([&] { return core.serverStates() == QStringList({"Access denied / Connected", "OvraSim"}); }))
        << core.serverStates().join(',').toStdString();
    QIfPtr<IfObjectProxy> serverA = core.object<IfObjectProxy>(QStringLiteral("ovra.001"));
    QIfPtr<IfObjectProxy> serverB = core.object<IfObjectProxy>(QStringLiteral("ovra.002"));
    ASSERT_TRUE(serverA && serverB);
    ASSERT_TRUE(waitUntil([&] { return serverB->isAttached(); }));
    EXPECT_FALSE(serverA->isAttached());

    // Task: while server A has not been connected for 1 s, output 0 of
    // server B is on.
    const QString scheduler = QStringLiteral("scheduler.kov");
    const QString task = QStringLiteral("task.001");
    QIfPtr<IfSetTaskItem> setTask = core.commandTo<IfSetTaskItem>(
        scheduler, "SetTaskItem", [&](IfSetTaskItem::Request& r) { r.info = QTaskItem{task, "no server A", true}; });
    ASSERT_TRUE(setTask && setTask->isSucceeded());
    QIfPtr<IfAddAction> addAction = core.commandTo<IfAddAction>(
        scheduler, "AddAction", [&](IfAddAction::Request& r) { r = QAddActionReq{task, "SchedulerOutputAction"}; });
    ASSERT_TRUE(addAction && addAction->isSucceeded());
    const QString output = core.device("ovra.002")->objectName("output", 0, -1);
    QIfPtr<IfSetSchedulerOutputAction> setAction = core.commandTo<IfSetSchedulerOutputAction>(
        scheduler, "SetSchedulerOutputAction", [&](IfSetSchedulerOutputAction::Request& r) {
            r = QSetSchedulerOutputActionReq{task, cmdResponse(addAction.get())->actionId, output, 0, false};
        });
    ASSERT_TRUE(setAction && setAction->isSucceeded());
    QIfPtr<IfAddEvent> addEvent = core.commandTo<IfAddEvent>(
        scheduler, "AddEvent", [&](IfAddEvent::Request& r) { r = QAddEventReq{task, "NoDeviceEvent"}; });
    ASSERT_TRUE(addEvent && addEvent->isSucceeded());
    QIfPtr<IfSetNoDeviceEvent> setEvent = core.commandTo<IfSetNoDeviceEvent>(
        scheduler, "SetNoDeviceEvent", [&](IfSetNoDeviceEvent::Request& r) {
            r = QSetNoDeviceEventReq{task, cmdResponse(addEvent.get())->eventId, "ovra.001", 1};
        });
    ASSERT_TRUE(setEvent && setEvent->isSucceeded());

    const auto on = simB->log().waitForRecord(1, 22, 30s);
    ASSERT_TRUE(on.has_value());
    EXPECT_EQ(0, on->u8(0));
    EXPECT_EQ(1, on->u8(1));

    // Server A lets the client in: at its next login (3000 ms after it
    // dropped the link) it counts as connected, and the output goes off.
    const uint64_t mark = simB->log().lastSeq();
    simA->setLoginResult(0, 0);
    simA->closeLink(0);
    const auto off = simB->log().waitForRecord(1, 22, 30s, mark);
    ASSERT_TRUE(off.has_value());
    EXPECT_EQ(0, off->u8(1));
    EXPECT_TRUE(serverA->isAttached());
    EXPECT_EQ(QStringList({"OvraSim", "OvraSim"}), core.serverStates());
}

// A login reply cut short is a failed login, not a success with every mask
// 0: the state says so and no camera is published; once the server answers
// in full, the link's next login 3000 ms later brings the pictures.
TEST(OvraReconnectLive, AShortLoginReplyFailsUntilTheServerAnswersInFull)
{
    auto sim = startSim(liveSimConfig(1));
    sim->setTruncation(4, 40);
    ASSERT_TRUE(sim->sync());
    LiveCore core;
    core.writeServerList({serverItem("127.0.0.1", sim->port(), "op", "pw")});
    ASSERT_TRUE(core.connect());
    ASSERT_TRUE(waitUntil([&] { return core.serverStates() == QStringList{"Invalid login reply / Connected"}; }))
        << core.serverStates().join(',').toStdString();
    EXPECT_EQ(1, core.logLines().filter("OVRA connection").filter("Invalid login reply").size());
    EXPECT_EQ(0u, sim->log().count(0, 13));
    QIfPtr<IfVideoChannel> channel = core.object<IfVideoChannel>(liveVideoObject(0));
    ASSERT_TRUE(channel);
    int viewer = 0;
    ASSERT_TRUE(channel->stream(2)->subscribeLive(&viewer, kLiveWidth, kLiveHeight));

    sim->setTruncation(4, -1);
    EXPECT_TRUE(waitUntil([&] { return hasLivePictureAfter(channel->stream(2), -1); }));
    EXPECT_EQ(QStringList{"OvraSim"}, core.serverStates());
    channel->stream(2)->unsubscribeLive(&viewer);
}
