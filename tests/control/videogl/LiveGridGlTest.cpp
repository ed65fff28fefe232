// Four simulated cameras live in a 2x2 display, end to end: the real core
// connected to the simulated recording server over loopback, the display
// thread decoding into the camera layer's textures and the GL renderer
// drawing them; the back buffer is read in the display thread.
#include "IfApp.h"
#include "IfConnectionManager.h"
#include "IfObjectManager.h"
#include "IfVideoChannel.h"
#include "OvraSimPicture.h"
#include "QVideoDisplay.h"
#include "QDealerData.h"
#include "QVideoDisplayFactory.h"
#include "QVideoLayerBackground.h"
#include "QVideoLayerCamera.h"
#include "QVideoRendererGlFactory.h"
#include "TestReadbackLayer.h"
#include "SimCameraColour.h"
#include "TestSimCore.h"
#include "TestGlHost.h"
#include "TestKov.h"
#include "TestLayoutSettings.h"
#include "TestPixels.h"

#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Runs each test twice through a GL renderer, once per KOV_GL_CAPS value, and judges only what a
// readback layer grabs from the display's back buffer. startDisplay stacks a background layer, a
// camera layer and the readback layer on a display sized to the 2x2 view, and grabUntil keeps
// grabbing until a predicate accepts the image or the timeout passes. The tests then check cell
// colours, the gaps between cells, moving marker bands, and the status band and placeholder
// picture of an unconnected camera.
const QSize kLiveGridViewSize(641, 481);
// Row-major cells of 319x239 that leave one-pixel gaps at columns 0, 320, 640 and rows 0, 240, 480
// of the 641x481 view; cell 0's centre is (160,120).
const QRect kLiveGridCells[] = {QRect(1, 1, 319, 239), QRect(321, 1, 319, 239), QRect(1, 241, 319, 239),
                        QRect(321, 241, 319, 239)};

// The parameter is the KOV_GL_CAPS value used while the renderer factory is added.
class LiveGridGl : public ::testing::TestWithParam<const char*>
{
protected:
    QImage grab() { return m_readback->grab(m_display); }

    template <class F>
    bool grabUntil(QImage& image, F shows, int timeout)
    {
        return m_readback->grabUntil(m_display, image, shows, timeout);
    }

    // Samples 40 pixels below each cell centre, e.g. (160,160) for cell 0, against camera i's
    // studio background colour within 8.
    bool centresShowTheirCameras(const QImage& image)
    {
        // An empty grab counts as not yet showing, so grabUntil keeps polling.
        if (image.isNull())
            return false;
        for (int i = 0; i < 4; ++i)
            if (!pixelNear(image, kLiveGridCells[i].center() + QPoint(0, 40),
                           studioRgb(ovrasim::OvraSimPicture::background(i)), 8))
                return false;
        return true;
    }

    // A display over the host with the bottom two layers and the readback.
    void startDisplay(KovInterface* kov, GridLayoutSettingsInterface* layout, TestGlHost* host,
                      QVideoDisplayFactory* factory)
    {
        // The caps value is set only while the GL factory is added and is unset afterwards, so it
        // does not stay in the environment for later tests.
        qputenv("KOV_GL_CAPS", GetParam());
        factory->addRenderer(new QVideoRendererGlFactory);
        qunsetenv("KOV_GL_CAPS");
        m_display = new QVideoDisplay(kov, factory->displayThread(), factory->createRenderer(0, host), layout, host,
                                      QVariantHash());
        ASSERT_NE(nullptr, m_display->renderer());
        m_display->addLayer(new QVideoLayerBackground(kov, host, m_display));
        m_display->addLayer(new QVideoLayerCamera(kov, host, m_display));
        // The readback layer is added after the two layers whose output it captures.
        m_readback = new TestReadbackLayer(kLiveGridViewSize);
        m_display->addLayer(m_readback);
        m_display->setSize(kLiveGridViewSize);
        ASSERT_TRUE(m_display->start());
    }

    // Temporary data path given to the simulated core, removed with the fixture.
    QTemporaryDir m_dir;
    QVideoDisplay* m_display = nullptr;
    TestReadbackLayer* m_readback = nullptr;
};

} // namespace

TEST_P(LiveGridGl, FourCamerasFillTheirCellsAndTheMarkersMove)
{
    TestSimCore live(TestSimCore::fourMixedCameras(), m_dir.path());
    TestCoreApp& core = live.core();
    ASSERT_NE(nullptr, core.app()) << qPrintable(core.error());
    ASSERT_TRUE(core.app()->connectionManager()->connect("site", "op", "pw"));

    TestKov kov;
    kov.parts.app = core.app();
    TestGrid2x2 layout;
    // Cell i is given camera i, which matches background(i) in centresShowTheirCameras.
    for (int i = 0; i < 4; ++i)
        layout.setView(i, QStringLiteral("video.live.0.ovra.001.%1").arg(i));

    TestGlHost host(kLiveGridViewSize);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QVideoDisplayFactory factory;
    startDisplay(&kov, &layout, &host, &factory);
    // A channel object exists before its server is reachable.
    EXPECT_EQ((QList<int>{0, 1, 2, 3}), m_display->videoItems());

    QImage first;
    ASSERT_TRUE(grabUntil(first, [this](const QImage& image) { return centresShowTheirCameras(image); }, 20000));
    // The display's area rectangles must equal the cells exactly, in the same order.
    EXPECT_EQ(QList<QRect>(std::begin(kLiveGridCells), std::end(kLiveGridCells)), m_display->areaRects());
    const QColor gap = host.palette().color(host.backgroundRole());
    // Each point lies on a gap (corners, the vertical gap at x=320, the horizontal gap at y=240)
    // and must match the host's background colour within 2.
    for (const QPoint& p : {QPoint(0, 0), QPoint(320, 100), QPoint(100, 240), QPoint(640, 480)})
        EXPECT_TRUE(pixelNear(first, p, gap, 2)) << p.x() << "," << p.y();

    // Each cell's band changes between two pictures: the marker moves.
    QImage second;
    // Top 40-pixel strip of a cell, e.g. QRect(321,1,319,40) for cell 1.
    const auto bandOf = [](const QImage& image, int cell) {
        const QRect band(kLiveGridCells[cell].x(), kLiveGridCells[cell].y(), kLiveGridCells[cell].width(), 40);
        return image.copy(band);
    };
    // Rejects the grab while any band still equals the first picture's, so all four markers must
    // move within 5 seconds.
    const auto everyMarkerMoved = [&](const QImage& image) {
        for (int i = 0; i < 4; ++i)
            if (bandOf(first, i) == bandOf(image, i))
                return false;
        return true;
    };
    ASSERT_TRUE(grabUntil(second, everyMarkerMoved, 5000));
    saveTestImageOnFailure(first, "first");
    saveTestImageOnFailure(second, "second");

    delete m_display;
    m_display = nullptr;
    core.app()->connectionManager()->disconnect();
}

TEST_P(LiveGridGl, AnUnreachableCameraShowsItsStatusBandAndAnEmptyCellTheCameraPicture)
{
    // One camera with a 640x480 picture; the core is not connected until after the band is seen.
    ovrasim::OvraSimConfig config = ovrasim::OvraSimConfig::standard(1);
    config.width = 640;
    config.height = 480;
    TestSimCore simCore(config, m_dir.path());
    TestCoreApp& core = simCore.core();
    ASSERT_NE(nullptr, core.app()) << qPrintable(core.error());

    // Supplies the camera bitmap that the empty cells draw.
    QDealerData dealer;
    TestKov kov;
    kov.parts.app = core.app();
    kov.parts.dealerData = &dealer;
    TestGrid2x2 layout;
    // Only cell 0 gets a view, so cells 1 to 3 stay empty.
    layout.setView(0, QStringLiteral("video.live.0.ovra.001.0"));
    TestGlHost host(kLiveGridViewSize);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QVideoDisplayFactory factory;
    startDisplay(&kov, &layout, &host, &factory);
    ASSERT_EQ(QList<int>{0}, m_display->videoItems());

    // Not connected: the cell darkens and a half-white band runs over it.
    const QRect cell = kLiveGridCells[0];
    // For cell 0: the pixel at (3,120) must be near black, and some row in column x=9, from y=1 to
    // y=239, must be near grey 128 within 12.
    const auto showsBand = [&](const QImage& image) {
        if (image.isNull() || !pixelNear(image, QPoint(cell.left() + 2, cell.center().y()), Qt::black, 8))
            return false;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            if (pixelNear(image, QPoint(cell.left() + 8, y), QColor(128, 128, 128), 12))
                return true;
        return false;
    };
    QImage banner;
    ASSERT_TRUE(grabUntil(banner, showsBand, 5000));
    // The empty cells show the camera picture, stretched.
    const QImage picture = dealer.cameraBitmap(false).toImage();
    ASSERT_FALSE(picture.isNull());
    {
        // Cell 3 is 319x239, so its centre (480,360) maps to (159,119) in the stretched picture;
        // the tolerance of 24 allows for scaling differences.
        const QImage stretched =
            picture.scaled(kLiveGridCells[3].size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_TRUE(pixelNear(banner, kLiveGridCells[3].center(),
                              stretched.pixelColor(kLiveGridCells[3].center() - kLiveGridCells[3].topLeft()), 24));
    }
    saveTestImageOnFailure(banner, "banner");

    // The first picture removes the band.
    ASSERT_TRUE(core.app()->connectionManager()->connect("site", "op", "pw"));
    QImage live;
    // The same colour check as centresShowTheirCameras, for camera 0 only.
    const auto showsCamera = [&](const QImage& image) {
        return bool(pixelNear(image, cell.center() + QPoint(0, 40), studioRgb(ovrasim::OvraSimPicture::background(0)), 8));
    };
    ASSERT_TRUE(grabUntil(live, showsCamera, 20000));
    // Once the camera shows, the band check must fail on the same image.
    EXPECT_FALSE(showsBand(live));
    saveTestImageOnFailure(live, "live");

    delete m_display;
    m_display = nullptr;
    core.app()->connectionManager()->disconnect();
}

// Two instantiations: default caps and "noshader".
INSTANTIATE_TEST_SUITE_P(Caps, LiveGridGl, ::testing::Values("", "noshader"));
