// Live video end to end: core reads its server list, connects to the
// simulated recording server over loopback TCP, publishes the server's
// device and channels, and decodes camera pictures for a live subscriber.

#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfVideoChannel.h"
#include "IfVideoStream.h"
#include "OvraLiveSupport.h"
#include "OvraSimPicture.h"
#include "IfFrameRaw.h"
#include "QOvraConnectionManager.h"

#include <QElapsedTimer>
#include <QSettings>

#include <chrono>
#include <cstdlib>

using namespace ovratest;
using namespace std::chrono_literals;

namespace {


// True when the current frame of `stream` is a decoded picture whose area
// below the marker band shows the camera's colour.
bool showsCamera(IfVideoStream* stream, int camera, QString* why)
{
    IfFrame* out = nullptr;
    if (!stream->lastFrame(&out))
        return false;
    QIfPtr<IfFrame> frame;
    frame.adopt(out);
    if (frame->meta()->format() != IfFrameMeta::FormatYuv420) {
        *why = QStringLiteral("format %1").arg(frame->meta()->format());
        return false;
    }
    IfFrameMeta* meta = frame->meta();
    IfFrameRaw* raw = frame->raw();
    if (meta->width() != kLiveWidth || meta->height() != kLiveHeight) {
        *why = QStringLiteral("size %1 x %2").arg(meta->width()).arg(meta->height());
        return false;
    }
    // The three planes must lie inside the frame before the test reads them.
    const qint64 capacity = frame->capacity();
    const int rows[3] = {kLiveHeight, kLiveHeight / 2, kLiveHeight / 2};
    const uchar* plane[3];
    int stride[3];
    for (int p = 0; p < 3; ++p) {
        stride[p] = raw->stride(p);
        if (raw->offset(p) < 0 || stride[p] <= 0 || raw->offset(p) + qint64(stride[p]) * rows[p] > capacity) {
            *why = QStringLiteral("plane %1 outside the frame").arg(p);
            return false;
        }
        plane[p] = frame->data() + raw->offset(p);
    }
    const ovrasim::OvraSimColour colour = ovrasim::OvraSimPicture::background(camera);
    const int band = ovrasim::OvraSimPicture::bandHeight(kLiveWidth, kLiveHeight);
    const int tolerance = 6;
    const int caption = ovrasim::OvraSimPicture::captionTop(kLiveWidth, kLiveHeight);
    for (int y = band + 8; y < caption; y += 37) {
        for (int x = 4; x < kLiveWidth; x += 41) {
            const int luma = plane[0][y * stride[0] + x];
            const int u = plane[1][(y / 2) * stride[1] + x / 2];
            const int v = plane[2][(y / 2) * stride[2] + x / 2];
            if (std::abs(luma - colour.y) > tolerance || std::abs(u - colour.u) > tolerance
                || std::abs(v - colour.v) > tolerance) {
                *why = QStringLiteral("pixel %1,%2 is %3/%4/%5, camera %6 shows %7/%8/%9")
                           .arg(x).arg(y).arg(luma).arg(u).arg(v).arg(camera)
                           .arg(colour.y).arg(colour.u).arg(colour.v);
                return false;
            }
        }
    }
    return true;
}

} // namespace

TEST(OvraLive, ServerListConnectsAndLivePicturesArriveDecoded)
{
    auto sim = startSim(liveSimConfig(2));
    LiveCore core;
    core.writeServerList({serverItem("127.0.0.1", sim->port(), "op", "pw")});
    ASSERT_TRUE(core.connect());

    QIfPtr<IfDeviceInfo> device = core.device("ovra.001");
    ASSERT_TRUE(device);
    ASSERT_TRUE(waitUntil([&] { return device->isConnected() && device->text() == "OvraSim"; }))
        << device->text().toStdString();
    ASSERT_TRUE(waitUntil([&] {
        return device->channelName("video", 1) == QString::fromStdString(sim->config().cameraName(1))
               && device->channelName("input", 1) == QString::fromStdString(sim->config().inputName(1))
               && device->channelName("output", 0) == QString::fromStdString(sim->config().outputName(0))
               && device->channelName("audio", 1) == QString::fromStdString(sim->config().audioName(1));
    }));
    EXPECT_EQ(QStringList{"OvraSim"}, core.serverStates());

    // Each camera's picture reaches its own channel.
    for (int camera = 0; camera < 2; ++camera) {
        QIfPtr<IfVideoChannel> channel =
            core.object<IfVideoChannel>(QStringLiteral("video.live.0.ovra.001.%1").arg(camera));
        ASSERT_TRUE(channel);
        EXPECT_TRUE(waitUntil([&] { return channel->name() == QString::fromStdString(sim->config().cameraName(camera)); }));
        IfVideoStream* stream = channel->stream(2);
        ASSERT_NE(nullptr, stream);
        int subscriber = 0;
        ASSERT_TRUE(stream->subscribeLive(&subscriber, kLiveWidth, kLiveHeight));
        QString why;
        EXPECT_TRUE(waitUntil([&] { return showsCamera(stream, camera, &why); })) << why.toStdString();
        stream->unsubscribeLive(&subscriber);
    }

    // The client never wrote the password to the log.
    EXPECT_TRUE(core.logLines().filter("pw").filter("OVRA").isEmpty());
}

// The server drops link 0: the cameras show "Connecting..." again and the link
// logs in anew 3000 ms after it failed, while link 1 stays.
TEST(OvraLive, ADroppedLinkReconnectsAfter3000Ms)
{
    auto sim = startSim(liveSimConfig(1));
    LiveCore core;
    core.writeServerList({serverItem("127.0.0.1", sim->port(), "op", "pw")});
    ASSERT_TRUE(core.connect());
    ASSERT_TRUE(waitUntil([&] { return core.serverStates() == QStringList{"OvraSim"}; }))
        << core.serverStates().join(',').toStdString();
    const int connecting = core.logLines().filter("Connecting...").size();
    const auto before = sim->log().lastSeq();

    QElapsedTimer timer;
    timer.start();
    sim->closeLink(0);
    const auto login = sim->log().waitForRecord(0, 3, 30s, before);
    ASSERT_TRUE(login.has_value());
    EXPECT_GE(timer.elapsed(), 2900);
    EXPECT_EQ(connecting + 1, core.logLines().filter("Connecting...").size());
    EXPECT_TRUE(waitUntil([&] { return core.serverStates() == QStringList{"OvraSim"}; }));
    // Link 1 was not rebuilt: one event login in the server's whole log.
    EXPECT_EQ(1u, sim->log().count(1, 20));
}

// Each refusal of the login shows its text; nothing is published.
TEST(OvraLive, RefusedLoginsShowTheirReasons)
{
    std::vector<std::unique_ptr<ovrasim::OvraSimServer>> sims;
    std::vector<QOvraServerItem> list;
    for (int result = 1; result <= 4; ++result) {
        ovrasim::OvraSimConfig config = liveSimConfig(1);
        config.encodeVideo = false;
        config.loginResult[0] = result;
        config.loginResult[1] = result;
        sims.push_back(startSim(config));
        list.push_back(serverItem("127.0.0.1", sims.back()->port()));
    }
    LiveCore core;
    core.writeServerList(list);
    ASSERT_TRUE(core.connect());
    const QStringList expected = {"Access denied", "Maximum connection count", "Time expired", "Time restriction"};
    EXPECT_TRUE(waitUntil([&] { return core.serverStates() == expected; })) << core.serverStates().join(',').toStdString();
    QIfPtr<IfDeviceInfo> device = core.device("ovra.001");
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->channels("video", 1).count(true) == 0);
    // A refused login is tried again 3000 ms later: one line for each
    // refusal the server gave, however many there were by now.
    const auto refusals = [&] { return core.logLines().filter("OVRA connection").filter("Access denied").size(); };
    EXPECT_TRUE(waitUntil([&] { return refusals() >= 1 && refusals() == int(sims[0]->log().count(0, 3)); }))
        << refusals() << " lines for " << sims[0]->log().count(0, 3) << " logins";
    // The empty login and password were those of the core connection.
    const auto login = sims[0]->log().records(0, 3);
    ASSERT_FALSE(login.empty());
    EXPECT_EQ("op", login[0].text(0, 30));
    EXPECT_EQ("pw", login[0].text(30, 30));
}

TEST(OvraLive, ServerListCommandsReportAndRebuildOnlyWhatChanged)
{
    ovrasim::OvraSimConfig config = liveSimConfig(1);
    config.encodeVideo = false;
    auto simA = startSim(config);
    auto simB = startSim(config);
    auto simC = startSim(config);
    LiveCore core;
    core.writeServerList({serverItem("127.0.0.1", simA->port()), serverItem("127.0.0.1", simB->port()),
                          serverItem(QString(), 0)});
    ASSERT_TRUE(core.connect());
    ASSERT_TRUE(waitUntil([&] { return core.serverStates() == QStringList({"OvraSim", "OvraSim", ""}); }))
        << core.serverStates().join(',').toStdString();

    QIfPtr<IfGetOvraServerList> list = core.command<IfGetOvraServerList>("GetOvraServerList");
    ASSERT_TRUE(list && list->isSucceeded());
    const QList<QOvraServerItem> servers =
        static_cast<IfGetOvraServerList::Response*>(list->response())->serverList.servers;
    ASSERT_EQ(3, servers.size());
    EXPECT_EQ(simB->port(), servers[1].port);
    EXPECT_EQ(QString(), servers[1].login);
    EXPECT_EQ(QString(), servers[2].address);
    QIfPtr<IfDeviceInfo> empty = core.device("ovra.003");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->isConnected());

    // Slot 1 moves to server C; slots 0 and 2 stay as they are.
    QList<QOvraServerItem> changed = servers;
    changed[1].port = simC->port();
    // Server A has seen the last record of both logins.
    ASSERT_TRUE(simA->log().waitForRecord(1, 41, 30s).has_value());
    ASSERT_TRUE(simA->log().waitForRecord(0, 13, 30s).has_value());
    const auto beforeA = simA->log().lastSeq();
    QIfPtr<IfSetOvraServerList> set = core.command<IfSetOvraServerList>(
        "SetOvraServerList", [&](IfSetOvraServerList::Request& request) { request.serverList.servers = changed; });
    ASSERT_TRUE(set && set->isSucceeded());
    ASSERT_TRUE(simC->log().waitForRecord(0, 3, 30s).has_value());
    EXPECT_TRUE(simB->log().waitFor(
        [](const ovrasim::OvraSimRecordLog::Entries& entries) {
            int closed = 0;
            for (const auto& entry : entries)
                closed += entry.kind == ovrasim::OvraSimLogEntry::Closed ? 1 : 0;
            return closed == 2;
        },
        30s));
    ASSERT_TRUE(waitUntil([&] { return core.serverStates() == QStringList({"OvraSim", "OvraSim", ""}); }));
    for (const auto& entry : simA->log().entries())
        EXPECT_LE(entry.seq, beforeA) << entry.describe();
    EXPECT_EQ(2, simA->connectionCount(0) + simA->connectionCount(1));
    QIfPtr<IfDeviceInfo> moved = core.device("ovra.002");
    EXPECT_TRUE(moved->isConnected());
    EXPECT_TRUE(core.device("ovra.003"));

    // The list was saved: a new core connection reads the changed port back,
    // the empty slot included.
    ASSERT_TRUE(core.app().connectionManager()->disconnect());
    ASSERT_TRUE(core.connect());
    list = core.command<IfGetOvraServerList>("GetOvraServerList");
    ASSERT_TRUE(list && list->isSucceeded());
    const QList<QOvraServerItem> reread =
        static_cast<IfGetOvraServerList::Response*>(list->response())->serverList.servers;
    ASSERT_EQ(3, reread.size());
    EXPECT_EQ(simA->port(), reread[0].port);
    EXPECT_EQ(simC->port(), reread[1].port);
    EXPECT_EQ(QString(), reread[2].address);

    // Shortening the list removes the devices and settings of the slots that went.
    set = core.command<IfSetOvraServerList>("SetOvraServerList", [&](IfSetOvraServerList::Request& request) {
        request.serverList.servers = changed.mid(0, 1);
    });
    ASSERT_TRUE(set && set->isSucceeded());
    EXPECT_EQ(1, core.serverStates().size());
    EXPECT_FALSE(core.app().deviceManager()->deviceNames().contains("ovra.002"));
    const QString file = core.globalSettingsFile();
    core.stop();
    QSettings saved(file, QSettings::IniFormat);
    EXPECT_EQ(1, saved.value("OvraConnectionManager/servers").toInt());
    EXPECT_EQ(simA->port(), saved.value("OvraConnectionManager.server0/port").toInt());
    EXPECT_FALSE(saved.childGroups().contains("OvraConnectionManager.server1"));
}

// The stored count of servers is outside input (the settings travel through
// the management server): a count no list can have is bounded with a log
// line instead of building tens of thousands of connections, and a list
// longer than that is refused whole rather than saved and cut later.
TEST(OvraLive, ServerCountsAreBoundedAt1000)
{
    LiveCore core;
    IfAppLog* log = core.app().log();
    struct Case
    {
        QVariant stored;
        int count;
        bool logged;
    };
    const Case cases[] = {
        {3, 3, false},
        {QStringLiteral("12"), 12, false},
        {1000, 1000, false},
        {1001, 1000, true},
        {20000, 1000, true},
        {QStringLiteral("99999999999"), 1000, true},
        {-4, 0, false},
        {QStringLiteral("x"), 0, false},
        {QVariant(), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        // (The network thread logs the plug-in's start meanwhile: the
        // lines are told apart by their text.)
        const auto bounded = [&] { return core.logLines().filter("OvraConnectionManager").filter("are used").size(); };
        const int before = bounded();
        EXPECT_EQ(c.count, QOvraConnectionManager::serverCount(c.stored, log));
        EXPECT_EQ(before + (c.logged ? 1 : 0), bounded());
    }

    core.writeServerList({serverItem(QString(), 0)});
    ASSERT_TRUE(core.connect());
    QIfPtr<IfSetOvraServerList> set =
        core.command<IfSetOvraServerList>("SetOvraServerList", [](IfSetOvraServerList::Request& request) {
            request.serverList.servers = QList<QOvraServerItem>();
            for (int i = 0; i < 1001; ++i)
                request.serverList.servers.append(serverItem(QString(), 4000 + i));
        });
    ASSERT_TRUE(set);
    EXPECT_EQ(IfCmdBase::Failed, set->state());
    EXPECT_EQ(QStringList{QString()}, core.serverStates());
    EXPECT_EQ(1, core.logLines().filter("OvraConnectionManager").filter("1001 servers was refused").size());
}

// The stored count is outside input too: only the servers whose settings
// are stored become slots, each with its device. Slots past the last of
// them are left out and one between them stays empty, with a log line.
TEST(OvraLive, OnlyTheServersTheSettingsHoldBecomeSlots)
{
    const struct
    {
        const char* name;
        QString count;
        // Of the three servers written, on ports 1 to 3, the sections
        // removed again.
        QStringList removed;
        // Per slot, the port of its server, 0 for an empty slot.
        QList<int> ports;
        QStringList devices;
        const char* logged;
    } cases[] = {
        {"a count far beyond the list", "2147483647", {"server1", "server2"}, {1}, {"ovra.001"},
         "names 1000 servers, but the settings hold 1 of them"},
        {"a server missing in the middle", "3", {"server1"}, {1, 0, 3}, {"ovra.001", "ovra.003"},
         "names 3 servers, but the settings hold 2 of them"},
        {"every server there", "3", {}, {1, 2, 3}, {"ovra.001", "ovra.002", "ovra.003"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LiveCore core;
        // Nothing listens there: the servers only try to connect.
        core.writeServerList(
            {serverItem("127.0.0.1", 1), serverItem("127.0.0.1", 2), serverItem("127.0.0.1", 3)});
        {
            QSettings file(core.globalSettingsFile(), QSettings::IniFormat);
            file.setValue("OvraConnectionManager/servers", c.count);
            for (const QString& section : c.removed)
                file.remove("OvraConnectionManager." + section);
        }
        ASSERT_TRUE(core.connect());
        QIfPtr<IfGetOvraServerList> list = core.command<IfGetOvraServerList>("GetOvraServerList");
        ASSERT_TRUE(list && list->isSucceeded());
        QList<int> ports;
        for (const QOvraServerItem& server :
             static_cast<IfGetOvraServerList::Response*>(list->response())->serverList.servers)
            ports << server.port;
        EXPECT_EQ(c.ports, ports);
        EXPECT_EQ(c.devices, core.app().deviceManager()->deviceNames().filter("ovra."));
        const QStringList lines = core.logLines().filter("OvraConnectionManager").filter("the settings hold");
        EXPECT_EQ(c.logged ? 1 : 0, lines.size()) << lines.join('\n').toStdString();
        if (c.logged && !lines.isEmpty())
            EXPECT_TRUE(lines.first().contains(c.logged)) << lines.first().toStdString();
    }
}
