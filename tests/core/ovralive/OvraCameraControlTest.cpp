// Camera control end to end: PTZ, outputs, camera settings, preset names and
// audio requests travel from the channel objects of core through the Ovra
// connection to the simulated recording server over loopback TCP.

#include "IfAudioChannel.h"
#include "IfCallback.h"
#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfNotify.h"
#include "IfOutput.h"
#include "IfSettingsManager.h"
#include "IfVideoChannel.h"
#include "OvraLiveSupport.h"
#include "OvraSimAudio.h"
#include "OvraSimPtzRecord.h"
#include "QCoreRefCounted.h"

#include <QImage>
#include <QMutex>
#include <QSettings>

#include <chrono>
#include <cstring>
#include <optional>

using namespace ovratest;
using namespace std::chrono_literals;

// Compared and printed by the assertions; the record has no operators of its own.
static bool operator==(const QOvraCameraInfo& a, const QOvraCameraInfo& b)
{
    return a.codec == b.codec && a.frameRate1 == b.frameRate1 && a.frameRate2 == b.frameRate2
           && a.frameRate3 == b.frameRate3 && a.keyQuality == b.keyQuality && a.deltaQuality == b.deltaQuality
           && a.panCorrection == b.panCorrection && a.tiltCorrection == b.tiltCorrection;
}

static std::ostream& operator<<(std::ostream& out, const QOvraCameraInfo& i)
{
    return out << "{codec " << i.codec << ", rates " << i.frameRate1 << "/" << i.frameRate2 << "/" << i.frameRate3
               << ", quality " << i.keyQuality << "/" << i.deltaQuality << ", correction " << i.panCorrection
               << "/" << i.tiltCorrection << "}";
}

namespace {

constexpr int kControlCamera = 1;

ovrasim::OvraSimConfig simConfig()
{
    ovrasim::OvraSimConfig config = ovrasim::OvraSimConfig::standard(2, 3);
    config.encodeVideo = false;
    return config;
}

QString cameraObject(int camera)
{
    return QStringLiteral("video.live.0.ovra.001.%1").arg(camera);
}

// A connected core whose server list names one simulated server, and the
// ways of reaching that server's channel objects.
class CameraControl
{
public:
    // `beforeConnect` prepares the core's settings before the first connection.
    explicit CameraControl(const ovrasim::OvraSimConfig& config,
                           const std::function<void(LiveCore&)>& beforeConnect = {})
        : m_sim(startSim(config))
    {
        if (beforeConnect)
            beforeConnect(m_core);
        connect();
    }

    void connect()
    {
        const auto before = m_sim->log().lastSeq();
        m_core.writeServerList({serverItem("127.0.0.1", m_sim->port(), "op", "pw")});
        ASSERT_TRUE(m_core.connect());
        // The client sends these last after each login reply.
        ASSERT_TRUE(m_sim->log().waitForRecord(0, 13, 30s, before).has_value());
        ASSERT_TRUE(m_sim->log().waitForRecord(1, 41, 30s, before).has_value());
        ASSERT_TRUE(waitUntil([&] { return proxy(cameraObject(kControlCamera)) && proxy(cameraObject(kControlCamera))->isAttached(); }));
    }

    QIfPtr<IfObjectProxy> proxy(const QString& name) { return m_core.object<IfObjectProxy>(name); }

    // Sends a one-way message, its body filled by `fill`.
    template <class IfX>
    void message(const QString& object, const char* name, const std::function<void(typename IfX::Body&)>& fill)
    {
        void* out = nullptr;
        ASSERT_TRUE(m_core.app().ioManager()->allocate(name, &out));
        QIfPtr<IfMsgBase> base;
        base.adopt(static_cast<IfMsgBase*>(out));
        QIfPtr<IfX> typed = QIfPtr<IfX>::queryFrom(base.get());
        ASSERT_TRUE(typed);
        fill(*msgBody(typed.get()));
        QIfPtr<IfObjectProxy> target = proxy(object);
        ASSERT_TRUE(target);
        target->send(typed.get());
    }

    // Sends a command and waits until it is done.
    template <class IfX>
    QIfPtr<IfX> command(const QString& object, const char* name,
                        const std::function<void(typename IfX::Request&)>& fill = {})
    {
        void* out = nullptr;
        QIfPtr<IfX> typed;
        if (!m_core.app().ioManager()->allocate(name, &out))
            return typed;
        QIfPtr<IfMsgBase> base;
        base.adopt(static_cast<IfMsgBase*>(out));
        typed = QIfPtr<IfX>::queryFrom(base.get());
        QIfPtr<IfObjectProxy> target = proxy(object);
        if (!typed || !target)
            return QIfPtr<IfX>();
        if (fill)
            fill(*cmdRequest(typed.get()));
        target->send(typed.get());
        EXPECT_TRUE(waitUntil([&] { return typed->isDone(); }));
        return typed;
    }

    std::optional<QOvraCameraInfo> cameraInfo(int camera)
    {
        QIfPtr<IfGetCameraInfo> get = command<IfGetCameraInfo>(cameraObject(camera), "GetCameraInfo");
        if (!get || !get->isSucceeded())
            return std::nullopt;
        return cmdResponse(get.get())->info;
    }

    bool setCameraInfo(int camera, const QOvraCameraInfo& info)
    {
        QIfPtr<IfSetCameraInfo> set = command<IfSetCameraInfo>(
            cameraObject(camera), "SetCameraInfo", [&](IfSetCameraInfo::Request& request) { request.info = info; });
        return set && set->isSucceeded();
    }

    // The next record of the type on the link after `after`.
    std::optional<ovrasim::OvraSimLogEntry> next(int link, uint32_t type, uint64_t after)
    {
        return m_sim->log().waitForRecord(link, type, 30s, after);
    }

    // The camera group as the settings file holds it once core has stopped.
    QVariant storedValue(int camera, const QString& key)
    {
        QSettings saved(m_core.globalSettingsFile(), QSettings::IniFormat);
        return saved.value(QStringLiteral("OvraConnectionManager.server0.camera%1/%2").arg(camera).arg(key));
    }

    ovrasim::OvraSimServer& sim() { return *m_sim; }
    LiveCore& core() { return m_core; }

private:
    std::unique_ptr<ovrasim::OvraSimServer> m_sim;
    LiveCore m_core;
};

QOvraCameraInfo info(int codec, int rate1, int rate2, int rate3, int key, int delta, int pan, int tilt)
{
    QOvraCameraInfo i;
    i.codec = codec;
    i.frameRate1 = rate1;
    i.frameRate2 = rate2;
    i.frameRate3 = rate3;
    i.keyQuality = key;
    i.deltaQuality = delta;
    i.panCorrection = pan;
    i.tiltCorrection = tilt;
    return i;
}

// Keeps a copy of the samples of every audio frame it is notified with.
class AudioFrames final : public QCoreRefCounted<IfCallback>
{
public:
    struct Frame
    {
        int sampleRate;
        int sampleCount;
        std::vector<qint16> samples;
    };

    bool query(const Uuid&, void**) override { return false; }
    void call(int, IfUnknownObject* object, void*, int) override
    {
        QIfPtr<IfFrame> frame = QIfPtr<IfFrame>::queryFrom(object);
        if (!frame)
            return;
        Frame copy{frame->meta()->sampleRate(), frame->meta()->sampleCount(), {}};
        copy.samples.resize(size_t(frame->size() / 2));
        std::memcpy(copy.samples.data(), frame->data(), copy.samples.size() * 2);
        QMutexLocker lock(&m_mutex);
        m_frames.push_back(std::move(copy));
    }

    std::vector<Frame> frames()
    {
        QMutexLocker lock(&m_mutex);
        return m_frames;
    }

private:
    QMutex m_mutex;
    std::vector<Frame> m_frames;
};

} // namespace

// What each PTZ message and PtzCmd puts into the 52-byte record: the
// command, the camera and the values after scaling, correction and clamping.
TEST(OvraCameraControl, PtzRecordsCarryScaledCorrectedAndClampedValues)
{
    CameraControl control(simConfig());
    const QString camera = cameraObject(kControlCamera);
    struct Case
    {
        const char* what;
        std::function<void()> send;
        int command;
        std::array<double, 6> params;
    };
    const Case cases[] = {
        {"move, tilt clamped",
         [&] { control.message<IfPtzMoveMsg>(camera, "PtzMoveMsg", [](QPtzMove& m) { m.panSpeed = 500; m.tiltSpeed = -2000; }); },
         1, {0.5, -1.0}},
        {"zoom", [&] { control.message<IfPtzZoomMsg>(camera, "PtzZoomMsg", [](QPtzZoom& m) { m.zoomSpeed = -250; }); },
         6, {-0.25}},
        {"focus", [&] { control.message<IfPtzFocusMsg>(camera, "PtzFocusMsg", [](QPtzFocus& m) { m.speed = 1000; }); },
         7, {1.0}},
        {"iris", [&] { control.message<IfPtzIrisMsg>(camera, "PtzIrisMsg", [](QPtzIris& m) { m.speed = 30; }); },
         8, {0.03}},
        {"preset recall, not scaled",
         [&] { control.message<IfPtzPresetRecallMsg>(camera, "PtzPresetRecallMsg", [](QPtzPresetRecall& m) { m.position = 3; }); },
         11, {3.0}},
        {"preset save, not scaled",
         [&] { control.message<IfPtzPresetSaveMsg>(camera, "PtzPresetSaveMsg", [](QPtzPresetSave& m) { m.position = 7; }); },
         12, {7.0}},
        {"PtzCmd, low 16 bits of the type",
         [&] {
             QIfPtr<IfPtzCmd> cmd = control.command<IfPtzCmd>(camera, "PtzCmd", [](QPtzRequest& r) {
                 r.type = 0x10005;
                 r.param0 = 1000;
                 r.param1 = -2500;
                 r.param2 = 3;
                 r.param3 = 4000;
                 r.param4 = 0;
                 r.param5 = 60000;
             });
             ASSERT_TRUE(cmd);
             EXPECT_TRUE(cmd->isSucceeded());
         },
         5, {1.0, -2.5, 0.003, 4.0, 0.0, 60.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = control.sim().log().lastSeq();
        c.send();
        const auto entry = control.next(1, 24, before);
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(52u, entry->payload.size());
        const auto ptz = ovrasim::OvraSimPtzRecord::fromEntry(*entry);
        ASSERT_TRUE(ptz.has_value());
        EXPECT_EQ(kControlCamera, ptz->camera);
        EXPECT_EQ(c.command, ptz->command);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(c.params[i], ptz->params[i]) << "parameter " << i;
    }

    // The camera's corrections scale pan and tilt before the clamp.
    ASSERT_TRUE(control.setCameraInfo(kControlCamera, info(1, 0, 0, 0, 75, 75, 300, 50)));
    const struct
    {
        int pan, tilt;
        double wantPan, wantTilt;
    } moves[] = {{500, 1000, 1.0, 0.5}, {200, -4000, 0.6, -1.0}, {-1000, -1000, -1.0, -0.5}};
    for (const auto& move : moves) {
        const auto before = control.sim().log().lastSeq();
        control.message<IfPtzMoveMsg>(camera, "PtzMoveMsg", [&](QPtzMove& m) {
            m.panSpeed = move.pan;
            m.tiltSpeed = move.tilt;
        });
        const auto entry = control.next(1, 24, before);
        ASSERT_TRUE(entry.has_value());
        const auto ptz = ovrasim::OvraSimPtzRecord::fromEntry(*entry);
        ASSERT_TRUE(ptz.has_value());
        EXPECT_EQ(1, ptz->command);
        EXPECT_DOUBLE_EQ(move.wantPan, ptz->params[0]) << ptz->describe();
        EXPECT_DOUBLE_EQ(move.wantTilt, ptz->params[1]) << ptz->describe();
    }
}

// SetOutput sends the output index and the state; the server switches the
// output and the event brings the new state back to the output object.
TEST(OvraCameraControl, SetOutputSwitchesTheServersOutput)
{
    CameraControl control(simConfig());
    QIfPtr<IfDeviceInfo> device = control.core().device("ovra.001");
    ASSERT_TRUE(device);
    const QString name = device->objectName("output", 2, -1);
    QIfPtr<IfOutput> output = control.core().object<IfOutput>(name);
    ASSERT_TRUE(output);
    ASSERT_TRUE(waitUntil([&] { return control.proxy(name)->isAttached(); }));
    for (const bool on : {true, false}) {
        const auto before = control.sim().log().lastSeq();
        QIfPtr<IfSetOutput> set =
            control.command<IfSetOutput>(name, "SetOutput", [&](QSetOutputRequest& request) { request.on = on; });
        ASSERT_TRUE(set);
        EXPECT_TRUE(set->isSucceeded());
        const auto entry = control.next(1, 22, before);
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ((std::vector<uint8_t>{2, uint8_t(on ? 1 : 0)}), entry->payload);
        EXPECT_TRUE(waitUntil([&] { return output->isActive() == on; }));
    }
}

// Link 1 is up but refused the login: nothing goes out on it, PtzCmd and
// SetOutput report the failure, the one-way PTZ messages are dropped.
TEST(OvraCameraControl, CommandsForLink1FailWhileItIsNotLoggedIn)
{
    ovrasim::OvraSimConfig config = simConfig();
    config.loginResult[1] = 1;
    auto sim = startSim(config);
    LiveCore core;
    core.writeServerList({serverItem("127.0.0.1", sim->port(), "op", "pw")});
    ASSERT_TRUE(core.connect());
    ASSERT_TRUE(waitUntil([&] { return core.serverStates() == QStringList{"Connected / Access denied"}; }))
        << core.serverStates().join(',').toStdString();
    ASSERT_TRUE(sim->log().waitForRecord(1, 41, 30s).has_value());
    QIfPtr<IfObjectProxy> camera = core.object<IfObjectProxy>(cameraObject(kControlCamera));
    QIfPtr<IfDeviceInfo> device = core.device("ovra.001");
    ASSERT_TRUE(camera && device);
    QIfPtr<IfObjectProxy> output = core.object<IfObjectProxy>(device->objectName("output", 0, -1));
    ASSERT_TRUE(output);
    ASSERT_TRUE(waitUntil([&] { return camera->isAttached() && output->isAttached(); }));

    const auto sendAndWait = [&](IfObjectProxy* target, const char* name, const std::function<void(IfMsgBase*)>& fill) {
        void* out = nullptr;
        EXPECT_TRUE(core.app().ioManager()->allocate(name, &out));
        QIfPtr<IfMsgBase> message;
        message.adopt(static_cast<IfMsgBase*>(out));
        fill(message.get());
        target->send(message.get());
        QIfPtr<IfCmdBase> command = QIfPtr<IfCmdBase>::queryFrom(message.get());
        if (command) {
            EXPECT_TRUE(waitUntil([&] { return command->isDone(); }));
        }
        return command ? command->state() : -1;
    };
    EXPECT_EQ(IfCmdBase::Failed, sendAndWait(camera.get(), "PtzCmd", [](IfMsgBase* m) {
                  cmdRequest(QIfPtr<IfPtzCmd>::queryFrom(m).get())->type = 1;
              }));
    EXPECT_EQ(IfCmdBase::Failed, sendAndWait(output.get(), "SetOutput", [](IfMsgBase* m) {
                  cmdRequest(QIfPtr<IfSetOutput>::queryFrom(m).get())->on = true;
              }));
    sendAndWait(camera.get(), "PtzPresetRecallMsg", [](IfMsgBase* m) {
        msgBody(QIfPtr<IfPtzPresetRecallMsg>::queryFrom(m).get())->position = 2;
    });
    // Camera settings do not need link 1 and answer all the same.
    void* out = nullptr;
    ASSERT_TRUE(core.app().ioManager()->allocate("GetCameraInfo", &out));
    QIfPtr<IfMsgBase> message;
    message.adopt(static_cast<IfMsgBase*>(out));
    camera->send(message.get());
    QIfPtr<IfCmdBase> info = QIfPtr<IfCmdBase>::queryFrom(message.get());
    ASSERT_TRUE(waitUntil([&] { return info->isDone(); }));
    EXPECT_TRUE(info->isSucceeded());

    ASSERT_TRUE(sim->sync());
    EXPECT_EQ(0u, sim->log().count(1, 24));
    EXPECT_EQ(0u, sim->log().count(1, 22));
}

// A camera announced by the login with no stored group answers the
// defaults, and the login sent them to the server.
TEST(OvraCameraControl, CameraSettingsDefaultAfterALogin)
{
    CameraControl control(simConfig());
    for (int camera = 0; camera < 2; ++camera) {
        SCOPED_TRACE(camera);
        EXPECT_EQ(info(1, 0, 0, 0, 75, 75, 100, 100), control.cameraInfo(camera).value_or(QOvraCameraInfo()));
        ASSERT_TRUE(control.sim().sync());
        const ovrasim::OvraSimCameraSettings sent = control.sim().cameraSettings(camera);
        EXPECT_TRUE(sent.qualitySet && sent.codecSet);
        EXPECT_EQ(75, sent.keyQuality);
        EXPECT_EQ(75, sent.deltaQuality);
        EXPECT_EQ(0, sent.frameRate);
        EXPECT_EQ(1, sent.codec);
    }
}

// SetCameraInfo keeps the settings, sends records 25 and 42 and writes the
// camera's group; the next login reads them back and sends them again.
TEST(OvraCameraControl, SetCameraInfoIsSentStoredAndLoadedAtTheNextLogin)
{
    CameraControl control(simConfig());
    const QOvraCameraInfo wanted = info(2, 3, 4, 12, 60, 50, 120, 80);
    const auto before = control.sim().log().lastSeq();
    ASSERT_TRUE(control.setCameraInfo(kControlCamera, wanted));
    const auto quality = control.next(0, 25, before);
    const auto codec = control.next(0, 42, before);
    ASSERT_TRUE(quality && codec);
    EXPECT_EQ((std::vector<int32_t>{kControlCamera, 60, 50, 12}),
              (std::vector<int32_t>{quality->i32(0), quality->i32(4), quality->i32(8), quality->i32(12)}));
    EXPECT_EQ(16u, codec->payload.size());
    EXPECT_EQ((std::vector<int32_t>{kControlCamera, 2, 0, 0}),
              (std::vector<int32_t>{codec->i32(0), codec->i32(4), codec->i32(8), codec->i32(12)}));
    EXPECT_EQ(wanted, control.cameraInfo(kControlCamera).value_or(QOvraCameraInfo()));
    // The other camera keeps its own.
    EXPECT_EQ(info(1, 0, 0, 0, 75, 75, 100, 100), control.cameraInfo(0).value_or(QOvraCameraInfo()));

    // A new core connection loads the group at the login and applies it.
    ASSERT_TRUE(control.core().app().connectionManager()->disconnect());
    const auto relogin = control.sim().log().lastSeq();
    control.connect();
    EXPECT_EQ(wanted, control.cameraInfo(kControlCamera).value_or(QOvraCameraInfo()));
    bool resent = false;
    for (const auto& entry : control.sim().log().records(0, 25))
        resent = resent || (entry.seq > relogin && entry.i32(0) == kControlCamera && entry.i32(4) == 60);
    EXPECT_TRUE(resent);

    control.core().stop();
    const QStringList keys = {"codec", "frameRate1", "frameRate2", "frameRate3", "keyQuality", "deltaQuality",
                              "panCorrection", "tiltCorrection"};
    const int values[] = {2, 3, 4, 12, 60, 50, 120, 80};
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(values[i], control.storedValue(kControlCamera, keys[i]).toInt()) << keys[i].toStdString();
}

// Preset names reach the channel and the camera's group; deleting the last
// one stores an empty map and keeps the other settings; the next login
// gives the channel the stored names again.
TEST(OvraCameraControl, PresetNamesAreKeptPerCamera)
{
    CameraControl control(simConfig());
    const QString camera = cameraObject(kControlCamera);
    QIfPtr<IfVideoChannel> channel = control.core().object<IfVideoChannel>(camera);
    ASSERT_TRUE(channel);
    ASSERT_TRUE(control.setCameraInfo(kControlCamera, info(5, 1, 2, 3, 70, 65, 100, 100)));
    const auto setName = [&](int preset, const QString& name) {
        control.message<IfSetPresetNameMsg>(camera, "SetPresetNameMsg", [&](QSetPresetName& body) {
            body.preset = preset;
            body.name = name;
        });
    };
    const auto deleteName = [&](int preset) {
        control.message<IfDelPresetNameMsg>(camera, "DelPresetNameMsg", [&](QDelPresetName& body) { body.preset = preset; });
    };
    setName(10, "Gate");
    setName(2, "Door");
    setName(2, "Door B");
    const QMap<int, QString> both{{2, "Door B"}, {10, "Gate"}};
    ASSERT_TRUE(waitUntil([&] { return channel->presets() == both; }));

    // Loaded again at the next login.
    ASSERT_TRUE(control.core().app().connectionManager()->disconnect());
    control.connect();
    channel = control.core().object<IfVideoChannel>(camera);
    ASSERT_TRUE(channel);
    EXPECT_TRUE(waitUntil([&] { return channel->presets() == both; }));

    deleteName(10);
    deleteName(2);
    EXPECT_TRUE(waitUntil([&] { return channel->presets().isEmpty(); }));
    // Every message of the camera's queue has run once a command behind them is done.
    ASSERT_TRUE(control.cameraInfo(kControlCamera).has_value());

    control.core().stop();
    const QVariant presets = control.storedValue(kControlCamera, "presets");
    EXPECT_TRUE(presets.isValid());
    EXPECT_TRUE(presets.toMap().isEmpty());
    EXPECT_EQ(5, control.storedValue(kControlCamera, "codec").toInt());
    EXPECT_EQ(3, control.storedValue(kControlCamera, "frameRate3").toInt());
}

// An audio channel that gains a subscriber is asked for with its bit; the
// server's blocks then arrive as audio frames of that channel only.
TEST(OvraCameraControl, ListenedAudioChannelReceivesItsBlocks)
{
    CameraControl control(simConfig());
    QIfPtr<IfDeviceInfo> device = control.core().device("ovra.001");
    ASSERT_TRUE(device);
    const int listened = 2;
    const QString name = device->objectName("audio", listened, -1);
    QIfPtr<IfAudioChannel> audio = control.core().object<IfAudioChannel>(name);
    QIfPtr<IfAudioChannel> other = control.core().object<IfAudioChannel>(device->objectName("audio", 0, -1));
    ASSERT_TRUE(audio && other);
    ASSERT_TRUE(waitUntil([&] { return audio->isAttached() && other->isAttached(); }));

    QIfPtr<AudioFrames> frames(new AudioFrames);
    QIfPtr<AudioFrames> otherFrames(new AudioFrames);
    audio->frameNotify()->subscribe(frames.get(), 0);
    other->frameNotify()->subscribe(otherFrames.get(), 0);
    const auto before = control.sim().log().lastSeq();
    ASSERT_TRUE(audio->subscribeLive());
    const auto request = control.next(1, 39, before);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(12u, request->payload.size());
    EXPECT_EQ(1u << listened, request->u32(0));
    EXPECT_EQ(0u, request->u32(4));
    EXPECT_EQ(0u, request->u32(8));

    ASSERT_TRUE(waitUntil([&] { return frames->frames().size() >= 3; }));
    for (const auto& frame : frames->frames()) {
        EXPECT_EQ(ovrasim::OvraSimAudio::kSampleRate, frame.sampleRate);
        ASSERT_EQ(size_t(ovrasim::OvraSimAudio::kSamplesPerBlock), frame.samples.size());
        // The block's first 4 bytes are not samples; the rest is the ramp
        // of the listened channel.
        const quint32 first = quint32(frame.samples[0]) & 1023u;
        for (size_t n = 0; n < frame.samples.size(); ++n)
            ASSERT_EQ(ovrasim::OvraSimAudio::sample(listened, first + quint32(n)), frame.samples[n]) << n;
    }
    int sampleRate = 0;
    int sampleCount = 0;
    audio->format(&sampleRate, &sampleCount);
    EXPECT_EQ(8000, sampleRate);
    EXPECT_EQ(800, sampleCount);
    EXPECT_TRUE(otherFrames->frames().empty());

    audio->unsubscribeLive();
    audio->frameNotify()->unsubscribe(frames.get(), 0);
    other->frameNotify()->unsubscribe(otherFrames.get(), 0);
}

// A stored panorama answers with its scaled pixels and the corrections of
// the default options; while a creation runs the camera refuses PTZ (but
// not the creator's own moves) and a second creation does nothing; stopping
// it gives the camera back.
TEST(OvraCameraControl, PanoramaRequestsAndTheCreationGuard)
{
    const auto storePanorama = [](LiveCore& core) {
        auto* settings = core.app().settingsManager();
        static_cast<QCoreSettingsManager*>(settings)->setProfile(LiveCore::kProfile);
        IfSettings* out = nullptr;
        ASSERT_TRUE(settings->openGlobal(QStringLiteral("PtzPanorama_ovra_001_%1").arg(kControlCamera), &out));
        QIfPtr<IfSettings> group;
        group.adopt(out);
        QImage image(400, 100, QImage::Format_ARGB32);
        image.fill(QColor(10, 20, 30));
        group->setValue(QStringLiteral("panorama"), image);
        group.reset();
        static_cast<QCoreSettingsManager*>(settings)->clearProfile();
    };
    CameraControl control(simConfig(), storePanorama);
    const auto getPanorama = [&](int camera) {
        return control.command<IfGetPtzPanoramaCmd>(cameraObject(camera), "GetPtzPanoramaCmd",
                                                    [](QGetPtzPanoramaRequest& request) {
                                                        request.cx = 200;
                                                        request.cy = 200;
                                                    });
    };
    QIfPtr<IfGetPtzPanoramaCmd> get = getPanorama(kControlCamera);
    ASSERT_TRUE(get);
    ASSERT_TRUE(get->isSucceeded());
    const QGetPtzPanoramaResponse& response = *cmdResponse(get.get());
    EXPECT_EQ(200 * 50 * 4, response.data.size());
    EXPECT_EQ(QColor(10, 20, 30).rgb(), reinterpret_cast<const QRgb*>(response.data.constData())[0]);
    EXPECT_TRUE(response.isFinished);
    EXPECT_EQ(71, response.verticalCorrection);
    EXPECT_EQ(125, response.horizontalCorrection);
    EXPECT_EQ((std::vector<int>{-1000, 1000, -500, 0}),
              (std::vector<int>{response.xMin, response.xMax, response.yMin, response.yMax}));
    // No image, no answer.
    get = getPanorama(0);
    ASSERT_TRUE(get);
    EXPECT_EQ(IfCmdBase::Failed, get->state());

    const auto ptzCmd = [&](int camera) {
        QIfPtr<IfPtzCmd> cmd =
            control.command<IfPtzCmd>(cameraObject(camera), "PtzCmd", [](QPtzRequest& request) { request.type = 2; });
        return cmd ? cmd->state() : -1;
    };
    const auto create = [&](int camera) {
        control.message<IfCreatePtzPanoramaMsg>(cameraObject(camera), "CreatePtzPanoramaMsg",
                                                [](QCreatePtzPanorama&) {});
    };
    const auto streamLogins = [&] {
        size_t count = 0;
        for (const auto& entry : control.sim().log().records(0, 3))
            count += entry.u8(60) == 0xC0 ? 1 : 0;
        return count;
    };
    const auto before = control.sim().log().lastSeq();
    create(0);
    // The creator points the camera itself: command 24 to (-1, 0).
    const auto first = control.next(1, 24, before);
    ASSERT_TRUE(first.has_value());
    const auto move = ovrasim::OvraSimPtzRecord::fromEntry(*first);
    ASSERT_TRUE(move.has_value());
    EXPECT_EQ("camera 0 command 24 (-1, 0, 0, 0, 0, 0)", move->describe());
    EXPECT_EQ(IfCmdBase::Failed, ptzCmd(0));
    EXPECT_EQ(IfCmdBase::Succeeded, ptzCmd(kControlCamera));
    ASSERT_TRUE(waitUntil([&] { return streamLogins() == 1; }));
    create(0);
    // The camera's messages run in order and link 1 keeps the order of its
    // records: once the record of this command arrived, a second creation
    // would have sent its first move before it.
    const auto marker = control.sim().log().lastSeq();
    EXPECT_EQ(IfCmdBase::Failed, ptzCmd(0));
    EXPECT_EQ(IfCmdBase::Succeeded, ptzCmd(kControlCamera));
    ASSERT_TRUE(control.next(1, 24, marker).has_value());
    size_t moves = 0;
    for (const auto& entry : control.sim().log().records(1, 24))
        moves += entry.u16(2) == 24 ? 1 : 0;
    EXPECT_EQ(1u, moves);
    EXPECT_EQ(1u, streamLogins());

    control.message<IfStopCreatingPtzPanoramaMsg>(cameraObject(0), "StopCreatingPtzPanoramaMsg",
                                                  [](QStopCreatingPtzPanorama&) {});
    EXPECT_EQ(IfCmdBase::Succeeded, ptzCmd(0));
}
