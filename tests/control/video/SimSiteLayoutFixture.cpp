/*
 * Sets up a live site for layout tests. It starts a simulated two-camera recording server through
 * the real core and connects the profile to it. It waits until both live channels report streams.
 * Only then does it make the layout manager and the 2x2 layout "Hall", whose first two areas get
 * the cameras and whose last two get none. TearDown undoes this in reverse: manager, connection,
 * site, then the base fixture.
 */
#include "SimSiteLayoutFixture.h"

#include "IfApp.h"
#include "IfConnectionManager.h"
#include "IfObjectManager.h"
#include "IfVideoChannel.h"
#include "OvraSimServer.h"
#include "QGridLayoutSettings.h"
#include "QIfPtr.h"
#include "TestCoreApp.h"
#include "TestSimCore.h"

#include <QTest>

SimSiteLayoutFixture::SimSiteLayoutFixture() = default;

SimSiteLayoutFixture::~SimSiteLayoutFixture() = default;

QString SimSiteLayoutFixture::camera(int index)
{
    // The index becomes the last part of the view string, so camera(0) and camera(1) are the two
    // simulated cameras.
    return QStringLiteral("video.live.0.ovra.001.%1").arg(index);
}

void SimSiteLayoutFixture::startSite()
{
    site = std::make_unique<TestSimCore>(ovrasim::OvraSimConfig::standard(2), path());
    ASSERT_NE(nullptr, site->app()) << qPrintable(site->core().error());
    ASSERT_TRUE(site->connect());
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(QTest::qWaitFor([&] { return streamCount(i) > 0; }, 20000)) << "camera " << i;
    m_kov.parts.app = site->app();
    startManager();
    layoutId = m_manager->addLayout("u1", "layout.grid2x2c4", "Hall", 0, "");
    layout = m_manager->layout(layoutId);
    ASSERT_NE(nullptr, layout);
    // A new layout takes the cameras known at that moment: set them.
    for (int area = 0; area < 4; ++area)
        layout->setView(area, area < 2 ? camera(area) : QString());
}

void SimSiteLayoutFixture::TearDown()
{
    // The manager goes first, while the connection and the site it was made over still exist.
    m_manager.reset();
    if (site && site->app())
        site->app()->connectionManager()->disconnect();
    site.reset();
    LayoutFixture::TearDown();
}

int SimSiteLayoutFixture::streamCount(int index)
{
    void* out = nullptr;
    // A channel that isn't there yet, or a failed query, counts as 0 streams. adopt takes over the
    // reference the query returned.
    if (!site->app()->objectManager()->queryObject(camera(index), IfVideoChannel::IID, &out) || !out)
        return 0;
    QIfPtr<IfVideoChannel> channel;
    channel.adopt(static_cast<IfVideoChannel*>(out));
    return channel->streamCount();
}
