// The PTZ panorama end to end: CreatePtzPanoramaMsg to a camera's channel
// object starts a creation that takes its pictures over a connection of its
// own to the simulated recording server, moves the camera over link 1,
// blocks the operator's PTZ while it runs, and leaves an image that
// GetPtzPanoramaCmd reads and the settings keep.

#include "IfVideoChannel.h"
#include "OvraLiveSupport.h"

#include <QFile>

#include <chrono>

using namespace ovratest;
using namespace std::chrono_literals;
using ovrasim::OvraSimLogEntry;
using ovrasim::OvraSimRecordLog;

namespace {

constexpr int kPanoramaLiveCamera = 1;

QString cameraObject()
{
    return QStringLiteral("video.live.0.ovra.001.%1").arg(kPanoramaLiveCamera);
}

class PanoramaLive : public ::testing::Test
{
protected:
    void start(const QStringList& options)
    {
        ovrasim::OvraSimConfig config = ovrasim::OvraSimConfig::standard(2);
        config.width = 128;
        config.height = 96;
        // Every frame a key frame: a picture taken after a wait decodes alone.
        config.keyInterval = 1;
        m_sim = startSim(config);
        m_core = std::make_unique<LiveCore>(options);
        m_core->writeServerList({serverItem("127.0.0.1", m_sim->port(), "op", "pw")});
        ASSERT_TRUE(m_core->connect());
        ASSERT_TRUE(m_sim->log().waitForRecord(1, 41, 30s).has_value());
        ASSERT_TRUE(waitUntil([&] {
            QIfPtr<IfObjectProxy> proxy = m_core->object<IfObjectProxy>(cameraObject());
            return proxy && proxy->isAttached();
        }));
    }

    void TearDown() override
    {
        m_core.reset();
        m_sim.reset();
    }

    template <class IfX>
    void message(const char* name)
    {
        void* out = nullptr;
        ASSERT_TRUE(m_core->app().ioManager()->allocate(name, &out));
        QIfPtr<IfMsgBase> base;
        base.adopt(static_cast<IfMsgBase*>(out));
        QIfPtr<IfObjectProxy> target = m_core->object<IfObjectProxy>(cameraObject());
        ASSERT_TRUE(target);
        target->send(base.get());
    }

    QIfPtr<IfGetPtzPanoramaCmd> getPanorama(int cx, int cy)
    {
        void* out = nullptr;
        QIfPtr<IfGetPtzPanoramaCmd> typed;
        if (!m_core->app().ioManager()->allocate("GetPtzPanoramaCmd", &out))
            return typed;
        QIfPtr<IfMsgBase> base;
        base.adopt(static_cast<IfMsgBase*>(out));
        typed = QIfPtr<IfGetPtzPanoramaCmd>::queryFrom(base.get());
        QIfPtr<IfObjectProxy> target = m_core->object<IfObjectProxy>(cameraObject());
        if (!typed || !target)
            return QIfPtr<IfGetPtzPanoramaCmd>();
        cmdRequest(typed.get())->cx = cx;
        cmdRequest(typed.get())->cy = cy;
        target->send(typed.get());
        EXPECT_TRUE(waitUntil([&] { return typed->isDone(); }));
        return typed;
    }

    // The panorama moves (record 24, command 24) on link 1 so far.
    std::vector<std::pair<double, double>> moves()
    {
        std::vector<std::pair<double, double>> out;
        for (const auto& entry : m_sim->log().records(1, 24))
            if (entry.u16(2) == 24)
                out.push_back({entry.f64(4), entry.f64(12)});
        return out;
    }

    std::unique_ptr<ovrasim::OvraSimServer> m_sim;
    std::unique_ptr<LiveCore> m_core;
};

} // namespace

TEST_F(PanoramaLive, ACreationTakesItsPicturesAndLeavesAStoredImage)
{
    start({"-ptzPanoramaCreator.verticalSteps", "2", "-ptzPanoramaCreator.horizontalSteps", "1",
           "-ptzPanoramaCreator.cx", "64", "-ptzPanoramaCreator.cy", "32", "-ptzPanoramaCreator.firstWait", "300",
           "-ptzPanoramaCreator.nextWait", "300"});
    QIfPtr<IfGetPtzPanoramaCmd> none = getPanorama(64, 32);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->isSucceeded());

    message<IfCreatePtzPanoramaMsg>("CreatePtzPanoramaMsg");
    // Its own connection asks for one frame per second of the camera.
    const auto rate = m_sim->log().waitForRecord(0, 45, 30s);
    ASSERT_TRUE(rate);
    EXPECT_EQ(ovrasim::OvraSimRole::Stream, rate->role);
    EXPECT_EQ(kPanoramaLiveCamera, rate->i32(0));
    EXPECT_EQ(1, rate->i32(4));

    // Two positions, then the connection closes.
    EXPECT_TRUE(m_sim->log().waitFor(
        [&](const OvraSimRecordLog::Entries& entries) {
            for (const auto& entry : entries)
                if (entry.connection == rate->connection && entry.kind == OvraSimLogEntry::Closed)
                    return true;
            return false;
        },
        60s));
    EXPECT_EQ((std::vector<std::pair<double, double>>{{-1.0, 0.0}, {0.0, 0.0}}), moves());

    QIfPtr<IfGetPtzPanoramaCmd> got = getPanorama(64, 64);
    ASSERT_TRUE(got);
    ASSERT_TRUE(got->isSucceeded());
    const auto* response = cmdResponse(got.get());
    EXPECT_TRUE(response->isFinished);
    EXPECT_EQ(64 * 32 * 4, response->data.size());
    EXPECT_TRUE(QFile::exists(m_core->globalSettingsFile().replace("OvraConnectionManager.ini",
                                                                   "PtzPanorama_ovra_001_1.ini")));
}

TEST_F(PanoramaLive, ARefusedLoginEndsTheCreationAndFreesPtz)
{
    start({"-ptzPanoramaCreator.firstWait", "60000"});
    // Later logins on the port are refused: the creation's own one too.
    m_sim->setLoginResult(0, 2);
    message<IfCreatePtzPanoramaMsg>("CreatePtzPanoramaMsg");
    ASSERT_TRUE(waitUntil([&] { return !m_core->logLines().filter("Panorama creation failed").isEmpty(); }));
    EXPECT_FALSE(m_core->logLines().filter("Ptz Panorama Creation").filter("Maximum connection count").isEmpty());

    // PTZ is the operator's again.
    const auto before = m_sim->log().lastSeq();
    void* out = nullptr;
    ASSERT_TRUE(m_core->app().ioManager()->allocate("PtzMoveMsg", &out));
    QIfPtr<IfMsgBase> base;
    base.adopt(static_cast<IfMsgBase*>(out));
    msgBody(QIfPtr<IfPtzMoveMsg>::queryFrom(base.get()).get())->panSpeed = 500;
    m_core->object<IfObjectProxy>(cameraObject())->send(base.get());
    const auto ptz = m_sim->log().waitForRecord(1, 24, 30s, before);
    ASSERT_TRUE(ptz);
    EXPECT_NE(24, ptz->u16(2));
}
