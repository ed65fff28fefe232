// The cell texts and the input-mode banner drawn by the GL renderer over
// live simulated cameras, read back from the display's back buffer.
#include "IfApp.h"
#include "IfConnectionManager.h"
#include "OvraSimServer.h"
#include "QCurrentItem.h"
#include "QVideoDisplay.h"
#include "QVideoDisplayFactory.h"
#include "QVideoLayerCamera.h"
#include "QVideoLayerContextInfo.h"
#include "QVideoLayerText.h"
#include "QVideoRendererGlFactory.h"
#include "TestCoreApp.h"
#include "TestGlHost.h"
#include "TestKov.h"
#include "TestPixels.h"
#include "TestReadbackLayer.h"
#include "TestSimCore.h"

#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QSize kOverlayViewSize(1280, 960);

bool isTextGreen(const QColor& c)
{
    return c.green() > 120 && c.red() < 90 && c.blue() < 90 && c.green() > c.red() + 60;
}

int countPixels(const QImage& image, const QRect& area, const std::function<bool(const QColor&)>& wanted)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (wanted(image.pixelColor(x, y)))
                ++count;
    return count;
}

class OverlayGl : public ::testing::Test
{
protected:
    bool grabUntil(QImage& image, const std::function<bool(const QImage&)>& shows, int timeout)
    {
        return m_readback->grabUntil(m_display, image, shows, timeout);
    }

    QTemporaryDir m_dir;
    QVideoDisplay* m_display = nullptr;
    TestReadbackLayer* m_readback = nullptr;
};

} // namespace

TEST_F(OverlayGl, CameraNameAndClockInGreenAndTheZoomBannerAcrossTheMiddle)
{
    ovrasim::OvraSimConfig config = ovrasim::OvraSimConfig::standard(1);
    config.width = 640;
    config.height = 480;
    TestSimCore site(config, m_dir.path());
    TestCoreApp& core = site.core();
    ASSERT_NE(nullptr, core.app()) << qPrintable(core.error());
    ASSERT_TRUE(site.connect());

    TestKov kov;
    kov.parts.app = core.app();
    QCurrentItem current(&kov);
    kov.parts.currentItem = &current;
    TestGrid2x2 layout;
    layout.setView(0, QStringLiteral("video.live.0.ovra.001.0"));
    TestGlHost host(kOverlayViewSize);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QVideoDisplayFactory factory;
    factory.addRenderer(new QVideoRendererGlFactory);
    m_display = new QVideoDisplay(&kov, factory.displayThread(), factory.createRenderer(0, &host), &layout, &host,
                                  QVariantHash());
    m_display->addLayer(new QVideoLayerCamera(&kov, &host, m_display));
    m_display->addLayer(new QVideoLayerText(&kov, &host, m_display));
    auto* banner = new QVideoLayerContextInfo(&kov, &host, m_display);
    m_display->addLayer(banner);
    m_readback = new TestReadbackLayer(kOverlayViewSize);
    m_display->addLayer(m_readback);
    m_display->setSize(kOverlayViewSize);
    ASSERT_TRUE(m_display->start());
    QRect cell;
    {
        QMutexLocker lock(m_display->mutex());
        cell = m_display->itemRect(0);
    }
    // Cells over 400 pixels high use the 26-pixel text box.
    ASSERT_GT(cell.height(), 400);

    // The name at the top left, the time and date at the top right.
    const QRect name(cell.left() + 15, cell.top() + 5, 200, 26);
    const QRect clock(cell.right() - 5 - 6 * 26, cell.top() + 5, 6 * 26, 52);
    QImage first;
    ASSERT_TRUE(grabUntil(first, [&](const QImage& image) {
        return countPixels(image, name, isTextGreen) > 40 && countPixels(image, clock, isTextGreen) > 40;
    }, 20000));
    // Nothing of that kind in the empty cells.
    EXPECT_EQ(0, countPixels(first, QRect(cell.right() + 20, cell.top() + 5, 200, 26), isTextGreen));
    saveTestImageOnFailure(first, "texts");

    // The time changes within a second or so.
    QImage later;
    const QRect timeRow(clock.x(), clock.y(), clock.width(), 26);
    EXPECT_TRUE(grabUntil(later, [&](const QImage& image) { return image.copy(timeRow) != first.copy(timeRow); },
                          10000));

    // The current camera's cell gets its red outline.
    current.setVideoChannel(QStringLiteral("video.live.0.ovra.001.0"));
    QImage outlined;
    EXPECT_TRUE(grabUntil(outlined, [&](const QImage& image) {
        const auto red = [](const QColor& c) { return c.red() > 120 && c.green() < 80 && c.blue() < 80; };
        return countPixels(image, QRect(cell.left() - 1, cell.center().y(), 4, 1), red) > 0;
    }, 5000));
    saveTestImageOnFailure(outlined, "outline");

    // The zoom banner: a dark band with white text across the middle.
    banner->inputContextChanged(InputContextZoom);
    // The part of the banner over the empty cells, right of the camera.
    const QRect band(cell.right() + 5, (kOverlayViewSize.height() - 200) / 2, 195, 200);
    const auto white = [](const QColor& c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; };
    // Over the empty cells the band is dark, the text white.
    QImage shown;
    EXPECT_TRUE(grabUntil(shown, [&](const QImage& image) {
        const QColor corner = image.pixelColor(band.topLeft() + QPoint(2, 2));
        return corner.lightness() < 90 && countPixels(image, band, white) > 30;
    }, 10000));
    saveTestImageOnFailure(shown, "banner");
    // Gone after about half a second: the empty cells as they were.
    QImage gone;
    EXPECT_TRUE(grabUntil(gone, [&](const QImage& image) { return image.copy(band) == outlined.copy(band); }, 3000));
    saveTestImageOnFailure(gone, "gone");

    delete m_display;
    m_display = nullptr;
    core.app()->connectionManager()->disconnect();
}
