/*
 * Test helpers for PTZ: PtzSite starts the core against a simulated server with four 320x240
 * cameras, plugs the app and a QCurrentItem into a TestKov and connects, keeping any start failure
 * in m_error instead of stopping. A test then waits with waitAttached until a camera's channel is
 * ready, notes lastSeq, acts, and reads what the server logged after that sequence with
 * ptzRecordsAfter, which expectPtzRecords compares.
 */
#include "PtzSite.h"

#include "IfApp.h"
#include "IfConnectionManager.h"
#include "IfObjectManager.h"
#include "IfVideoChannel.h"
#include "OvraSimRecords.h"
#include "QIfPtr.h"

#include <QTest>

#include <gtest/gtest.h>

void expectPtzRecords(const std::vector<ExpectedPtzRecord>& expected,
                      const std::vector<ovrasim::OvraSimPtzRecord>& got)
{
    // A size mismatch returns from this helper, so the loop never indexes past either list.
    ASSERT_EQ(expected.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(got[i].describe());
        EXPECT_EQ(expected[i].camera, got[i].camera);
        EXPECT_EQ(expected[i].command, got[i].command);
        // All six values are compared and missing expected ones count as 0, so {0.03} checks 0.03
        // and then five zeros.
        for (size_t p = 0; p < 6; ++p)
            EXPECT_DOUBLE_EQ(p < expected[i].params.size() ? expected[i].params[p] : 0.0, got[i].params[p]) << p;
    }
}

std::vector<ovrasim::OvraSimPtzRecord> ptzRecordsAfter(ovrasim::OvraSimServer& sim, uint64_t afterSeq, size_t count)
{
    const auto collect = [&] {
        std::vector<ovrasim::OvraSimPtzRecord> records;
        for (const ovrasim::OvraSimLogEntry& entry : sim.log().records(1, ovrasim::RecordPtz))
            if (entry.seq > afterSeq)
                if (auto record = ovrasim::OvraSimPtzRecord::fromEntry(entry))
                    records.push_back(*record);
        return records;
    };
    // On the 5 s timeout the short list is returned and the caller's size check reports it; with
    // count 0 the wait passes at once.
    if (!QTest::qWaitFor([&] { return collect().size() >= count; }, 5000))
        return collect();
    // Anything sent by mistake comes as fast as what was meant.
    QTest::qWait(100);
    return collect();
}

ovrasim::OvraSimConfig PtzSite::serverConfig()
{
    ovrasim::OvraSimConfig config = ovrasim::OvraSimConfig::standard(4);
    config.width = 320;
    config.height = 240;
    config.cameras[0].flags = 0x01;
    config.cameras[1].flags = 0x04;
    return config;
}

PtzSite::PtzSite(const QStringList& coreArguments)
{
    site = std::make_unique<TestSimCore>(serverConfig(), dir.path(), coreArguments);
    // Without an app nothing more is set up, so error() must be checked before kov, current or
    // waitAttached are used.
    if (!site->app()) {
        m_error = site->core().error();
        return;
    }
    kov.parts.app = site->app();
    current = std::make_unique<QCurrentItem>(&kov);
    kov.parts.current = current.get();
    kov.parts.currentItem = current.get();
    connectCore();
}

PtzSite::~PtzSite()
{
    if (site && site->app())
        disconnectCore();
}

void PtzSite::connectCore()
{
    if (!site->connect())
        m_error = "core did not connect";
}

void PtzSite::disconnectCore()
{
    site->app()->connectionManager()->disconnect();
}

QString PtzSite::channelName(int camera)
{
    return QStringLiteral("video.live.0.ovra.001.%1").arg(camera);
}

bool PtzSite::waitAttached(int camera, bool attached)
{
    return waitAttached(site->app(), camera, attached);
}

bool PtzSite::waitAttached(IfApp* app, int camera, bool attached)
{
    void* out = nullptr;
    if (!app->objectManager()->queryObject(channelName(camera), IfVideoChannel::IID, &out) || !out)
        return false;
    QIfPtr<IfVideoChannel> channel;
    channel.adopt(static_cast<IfVideoChannel*>(out));
    // The kind comes with the camera's name record after the login; the
    // states come on the event link once it is logged in, which PTZ takes.
    const int kind = camera == 0 ? 1 : camera == 1 ? 2 : 0;
    return QTest::qWaitFor(
        [&] {
            if (!attached)
                return !channel->isAttached();
            return channel->isAttached() && channel->ptzType() == kind && channel->statusKnown() == 1;
        },
        20000);
}

std::vector<ovrasim::OvraSimPtzRecord> PtzSite::ptzRecords(uint64_t afterSeq, size_t count)
{
    return ptzRecordsAfter(site->sim(), afterSeq, count);
}
