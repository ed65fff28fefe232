// The PTZ manager against the real core and the simulated recording server:
// what each request becomes on the wire (record 24 on link 1: camera,
// command and six values, speeds and positions in thousandths).
#include "PtzSite.h"
#include "QPtzManager.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test gets its own PtzSite, so the core and server start anew for every test.
class PtzManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Checked first: a site that did not start has no app, and waitAttached would use it.
        ASSERT_TRUE(m_site.error().isEmpty()) << qPrintable(m_site.error());
        ASSERT_TRUE(m_site.waitAttached(0));
        ASSERT_TRUE(m_site.waitAttached(1));
    }

    PtzSite m_site;
};

} // namespace

TEST_F(PtzManagerTest, EachRequestReachesTheServerAsItsRecord)
{
    QPtzManager ptz(&m_site.kov);
    m_site.current->setVideoChannel(PtzSite::channelName(0));
    ASSERT_TRUE(ptz.isPTZ());
    EXPECT_FALSE(ptz.isAbsolutePosPTZ());

    struct Case
    {
        const char* what;
        std::function<void()> call;
        std::vector<ExpectedPtzRecord> records;
    };
    // The cases share one manager and run in order, so state carries over: the second case's pan
    // keeps the tilt of -20 set in the first. Values arrive in thousandths, so movePan(30) becomes
    // 0.03.
    const std::vector<Case> cases = {
        {"pan then tilt keeps the pan",
         [&] { ptz.movePan(30); ptz.moveTilt(-20); },
         {{0, 1, {0.03, 0.0}}, {0, 1, {0.03, -0.02}}}},
        {"tilt then pan keeps the tilt", [&] { ptz.movePan(50); }, {{0, 1, {0.05, -0.02}}}},
        {"a full stop", [&] { ptz.move(0, 0); }, {{0, 1, {0.0, 0.0}}}},
        {"zoom, iris, focus", [&] { ptz.zoom(10); ptz.moveIris(-5); ptz.changeFocus(7); },
         {{0, 6, {0.01}}, {0, 8, {-0.005}}, {0, 7, {0.007}}}},
        {"presets", [&] { ptz.recallPreset(3); ptz.savePreset(4); }, {{0, 11, {3.0}}, {0, 12, {4.0}}}},
        {"positions", [&] { ptz.setDomePos(100, -50); ptz.setViewPos(300, 200); ptz.setDomeZoom(-1000); },
         {{0, 24, {0.1, -0.05}}, {0, 25, {0.3, 0.2}}, {0, 28, {-1.0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the call so only this case's records are read.
        const uint64_t before = m_site.lastSeq();
        c.call();
        expectPtzRecords(c.records, m_site.ptzRecords(before, c.records.size()));
    }
}

TEST_F(PtzManagerTest, AChangeOfCameraStopsTheOldOneFirst)
{
    QPtzManager ptz(&m_site.kov);
    m_site.current->setVideoChannel(PtzSite::channelName(0));
    uint64_t before = m_site.lastSeq();
    ptz.movePan(30);
    ptz.zoom(10);
    m_site.current->setVideoChannel(PtzSite::channelName(1));
    EXPECT_TRUE(ptz.isAbsolutePosPTZ());
    // The new camera starts from rest: a tilt carries no pan.
    ptz.moveTilt(5);
    // Switching cameras stops the move and the zoom on camera 0 before anything reaches camera 1.
    expectPtzRecords({{0, 1, {0.03, 0.0}}, {0, 6, {0.01}}, {0, 1, {0.0, 0.0}}, {0, 6, {0.0}}, {1, 1, {0.0, 0.005}}},
                  m_site.ptzRecords(before, 5));

    // Nothing ran on camera 1 but the tilt: only that is stopped.
    before = m_site.lastSeq();
    m_site.current->setVideoChannel(PtzSite::channelName(2));
    EXPECT_FALSE(ptz.isPTZ());
    // Switching to camera 2, which has no PTZ, still sends the stop for camera 1's move, and no
    // zoom stop follows.
    expectPtzRecords({{1, 1, {0.0, 0.0}}}, m_site.ptzRecords(before, 1));
}

TEST_F(PtzManagerTest, NothingIsSentWithoutAnAttachedChannel)
{
    QPtzManager ptz(&m_site.kov);
    uint64_t before = m_site.lastSeq();
    // No current camera: dropped, and the pan is not remembered.
    ptz.movePan(30);
    EXPECT_FALSE(ptz.isPTZ());
    m_site.current->setVideoChannel(PtzSite::channelName(0));
    ptz.moveTilt(5);
    expectPtzRecords({{0, 1, {0.0, 0.005}}}, m_site.ptzRecords(before, 1));

    // Detached: dropped too, the remembered pan stays 0.
    m_site.disconnectCore();
    // Waiting for the detach makes sure the pan and the preset below reach a detached channel.
    ASSERT_TRUE(m_site.waitAttached(0, false));
    ptz.movePan(70);
    ptz.recallPreset(2);
    m_site.connectCore();
    ASSERT_TRUE(m_site.waitAttached(0));
    before = m_site.lastSeq();
    ptz.moveTilt(-5);
    // One record only: neither the pan of 70 nor preset 2 reaches the server after reconnecting.
    expectPtzRecords({{0, 1, {0.0, -0.005}}}, m_site.ptzRecords(before, 1));
}

TEST(PtzManager, SpeedIsAnnouncedOnlyWhenItChanges)
{
    QPtzManager ptz;
    QSignalSpy spy(&ptz, &QPtzManager::speedChanged);
    // The default speed is 400, and setting the same value emits nothing.
    EXPECT_EQ(400, ptz.speed());
    ptz.setSpeed(400);
    EXPECT_EQ(0, spy.count());
    ptz.setSpeed(200);
    ASSERT_EQ(1, spy.count());
    EXPECT_EQ(200, spy.first().first().toInt());
    // The same value is readable through the Qt property named speed.
    EXPECT_EQ(200, ptz.property("speed").toInt());
}

TEST(PtzManager, OneWithoutRootDoesNothing)
{
    // Built without a TestKov, so it has no root in which to find a channel.
    QPtzManager ptz;
    EXPECT_FALSE(ptz.isPTZ());
    EXPECT_FALSE(ptz.isAbsolutePosPTZ());
    ptz.move(10, 10);
    ptz.setDomeZoom(-1000);
    ptz.recallPreset(1);
    // Its interface answers to both of its names.
    EXPECT_NE(nullptr, ptz.qt_metacast("PTZManagerInterface"));
    EXPECT_NE(nullptr, ptz.qt_metacast("com.ordex.Kov.PTZManagerInterface/1.0"));
    // qobject_cast must give the same address as a static_cast to the interface.
    EXPECT_EQ(static_cast<PTZManagerInterface*>(&ptz), qobject_cast<PTZManagerInterface*>(&ptz));
}
