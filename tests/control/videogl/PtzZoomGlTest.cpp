// What the PTZ and zoom layers draw over live cameras: the real core and the
// simulated recording server, a 2x2 display of 1281 x 1025 with the camera,
// PTZ and zoom layers, the back buffer read in the display thread.
#include "IfApp.h"
#include "IfConnectionManager.h"
#include "OvraSimPicture.h"
#include "OvraSimServer.h"
#include "QCurrentItem.h"
#include "QKovTaskScheduler.h"
#include "QPtzManager.h"
#include "QVideoButton.h"
#include "QVideoDisplay.h"
#include "QVideoDisplayFactory.h"
#include "QVideoLayerCamera.h"
#include "QVideoLayerPtz.h"
#include "QVideoLayerZoom.h"
#include "QVideoRendererGlFactory.h"
#include "TestCoreApp.h"
#include "TestGlHost.h"
#include "TestGlReadback.h"
#include "TestGrid2x2.h"
#include "TestKov.h"
#include "TestPixels.h"
#include "TestSimCore.h"
#include "TestVideoLayer.h"

#include <QMouseEvent>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The host window, the display and GrabLayer's readback all use this one size, so they must stay
// equal; every cell rectangle the tests read comes from it split over the 2x2 layout.
const QSize kPtzZoomViewSize(1281, 1025);

// Keeps the back buffer of the next picture once asked.
class GrabLayer : public TestVideoLayer
{
public:
    // Reads back only on a request, then drops the flag, so each request from grab() yields one
    // picture rather than a copy on every paint.
    void paint() override
    {
        if (asked) {
            picture = readBackBuffer(kPtzZoomViewSize);
            asked = false;
        }
    }

    // grab() writes asked and picture and reads picture while holding the display's mutex.
    bool asked = false;
    QImage picture;
};

// Converts the simulator's YUV colour to RGB with the usual limited-range coefficients, rounding
// by adding 0.5 and clamping to 0..255; for example y 16, u 128, v 128 gives 0, 0, 0, and y 235
// gives 1.164 * 219 = 254.9, which rounds to 255.
QColor rgbOf(const ovrasim::OvraSimColour& c)
{
    const double y = 1.164 * (c.y - 16);
    const auto clamp = [](double v) { return qBound(0, int(v + 0.5), 255); };
    return QColor(clamp(y + 1.596 * (c.v - 128)), clamp(y - 0.392 * (c.u - 128) - 0.813 * (c.v - 128)),
                  clamp(y + 2.017 * (c.u - 128)));
}

// Predicts a picture seen through a black overlay: each channel is multiplied and truncated, and
// alpha stays opaque. A red of 200 at 0.6 gives 120.
QColor scaled(const QColor& c, double f)
{
    return QColor(int(c.red() * f), int(c.green() * f), int(c.blue() * f));
}

class PtzZoomGl : public ::testing::Test
{
protected:
    // The site is connected before the kov parts refer to its app, the layout is filled before the
    // display is made from it, and the display is started only after all four layers are added.
    void SetUp() override
    {
        ovrasim::OvraSimConfig config = ovrasim::OvraSimConfig::standard(4);
        config.width = 640;
        config.height = 480;
        config.cameras[0].flags = 0x01;
        m_site = std::make_unique<TestSimCore>(config, m_dir.path());
        // A failed ASSERT here only leaves SetUp; gtest still runs TearDown, which is why TearDown
        // checks the site and its app.
        ASSERT_NE(nullptr, m_site->app()) << qPrintable(m_site->core().error());
        ASSERT_TRUE(m_site->connect());
        m_kov.parts.app = m_site->app();
        m_kov.parts.current = &m_current;
        m_kov.parts.currentItem = &m_current;
        m_kov.parts.taskScheduler = &m_gui;
        m_ptz = std::make_unique<QPtzManager>(&m_kov);
        m_kov.parts.ptzManager = m_ptz.get();
        // Cells 0 and 2 show camera 0.
        for (int area = 0; area < 4; ++area)
            m_layout.setView(area, QStringLiteral("video.live.0.ovra.001.%1").arg(area == 2 ? 0 : area));

        m_host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_host));
        m_factory.addRenderer(new QVideoRendererGlFactory);
        m_display = std::make_unique<QVideoDisplay>(&m_kov, m_factory.displayThread(),
                                                    m_factory.createRenderer(0, &m_host), &m_layout, &m_host,
                                                    QVariantHash());
        // createRenderer can give no renderer, and everything after this needs one.
        ASSERT_NE(nullptr, m_display->renderer());
        m_display->addLayer(new QVideoLayerCamera(&m_kov, &m_host, m_display.get()));
        m_ptzLayer = new QVideoLayerPtz(&m_kov, &m_host, m_display.get());
        m_display->addLayer(m_ptzLayer);
        m_zoomLayer = new QVideoLayerZoom(&m_kov, &m_host, m_display.get());
        m_display->addLayer(m_zoomLayer);
        m_grab = new GrabLayer;
        m_display->addLayer(m_grab);
        m_display->setSize(kPtzZoomViewSize);
        ASSERT_TRUE(m_display->start());
        // Every cell's camera sends its first picture on its own.
        QImage live;
        // Waits up to 20 seconds, since each camera's first picture arrives on its own time. The
        // last grab is saved only when some cell never showed its background.
        const bool shown = grabUntil(
            live,
            [&](const QImage& image) {
                for (int item = 0; item < 4; ++item) {
                    if (!showsCamera(image, item))
                        return false;
                }
                return true;
            },
            20000);
        if (!shown)
            saveTestImage(live, "live");
        ASSERT_TRUE(shown) << "not every cell shows its camera";
    }

    void TearDown() override
    {
        // The display goes first, before the site disconnects, so nothing is drawn from a
        // connection being torn down.
        m_display.reset();
        if (m_site && m_site->app())
            m_site->app()->connectionManager()->disconnect();
    }

    // The rectangle is read under the display's mutex, the same lock grab() takes to share
    // GrabLayer's fields with the display thread.
    QRect cell(int item)
    {
        QMutexLocker lock(m_display->mutex());
        return m_display->itemRect(item);
    }

    QColor background(int camera) { return rgbOf(ovrasim::OvraSimPicture::background(camera)); }

    // Maps the item to its camera the same way SetUp filled the layout (cell 2 is camera 0). It
    // samples 100 pixels below the cell centre, clear of the crosshair and the zoom mark drawn
    // nearer the middle.
    bool showsCamera(const QImage& image, int item)
    {
        const int camera = item == 2 ? 0 : item;
        return !image.isNull() && pixelNear(image, cell(item).center() + QPoint(0, 100), background(camera), 8);
    }

    // The old picture is cleared with the request, so a picture left from an earlier request is
    // never returned. redraw() forces the paint that answers the request. After 10 seconds without
    // one, the result is a null image.
    QImage grab()
    {
        {
            QMutexLocker lock(m_display->mutex());
            m_grab->picture = QImage();
            m_grab->asked = true;
        }
        // A still picture is not drawn again by itself.
        m_display->redraw();
        QImage picture;
        const bool read = QTest::qWaitFor(
            [&] {
                QMutexLocker lock(m_display->mutex());
                picture = m_grab->picture;
                return !picture.isNull();
            },
            10000);
        return read ? picture : QImage();
    }

    // Keeps grabbing until the check passes or the time runs out. The image keeps the last grab
    // either way, so callers can assert on it or save it.
    template <class F>
    bool grabUntil(QImage& image, F shows, int timeout)
    {
        return QTest::qWaitFor(
            [&] {
                image = grab();
                return !image.isNull() && shows(image);
            },
            timeout);
    }

    // The display, the PTZ layer and the zoom layer are each told of the new context, since the
    // tests need all three to follow it.
    void setContext(InputContext context)
    {
        m_display->onInputContextChanged(context);
        m_ptzLayer->inputContextChanged(context);
        m_zoomLayer->inputContextChanged(context);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TestSimCore> m_site;
    TestKov m_kov;
    // m_current serves as both the current and the current-item part, and it is built from m_kov,
    // which must be declared before it.
    QCurrentItem m_current{&m_kov};
    QKovTaskScheduler m_gui;
    std::unique_ptr<QPtzManager> m_ptz;
    TestGrid2x2 m_layout;
    TestGlHost m_host{kPtzZoomViewSize};
    QVideoDisplayFactory m_factory;
    // Declared after the host, layout and factory it uses, so it is destroyed before them even
    // when TearDown does not run.
    std::unique_ptr<QVideoDisplay> m_display;
    QVideoLayerPtz* m_ptzLayer = nullptr;
    QVideoLayerZoom* m_zoomLayer = nullptr;
    GrabLayer* m_grab = nullptr;
};

} // namespace

// The pad needs camera 0 to be current and the PTZ context to be set; its place comes from the
// layer's own button geometry for cell 0.
TEST_F(PtzZoomGl, ThePadShowsOverTheLowerRightCornerOfTheCurrentPtzCamera)
{
    m_current.setVideoChannel(QStringLiteral("video.live.0.ovra.001.0"));
    setContext(InputContextPtz);
    const QRect area = QVideoLayerPtz::buttonsArea(cell(0));
    ASSERT_FALSE(area.isEmpty());
    // Inside the "up" button's black face, beside its arrow.
    const QPoint face = area.topLeft() + QPoint(4, 4) + QVideoLayerPtz::buttonPlace(QVideoLayerPtz::Up) + QPoint(4, 12);
    // The pad shows only once hovered; the layer knows the camera for PTZ
    // when it draws the camera's crosshair.
    const QPoint centre = cell(0).center();
    // Three pixels above the centre, on the vertical stroke of the crosshair.
    const QPoint cross = centre + QPoint(0, -3);
    QImage before;
    // The result is not asserted here; the two EXPECTs below check the picture separately, so a
    // failure shows which part was missing.
    grabUntil(
        before,
        [&](const QImage& image) {
            return pixelNear(image, face, background(0), 8) && pixelNear(image, cross, QColor(Qt::yellow), 40);
        },
        10000);
    EXPECT_TRUE(pixelNear(before, face, background(0), 8));
    EXPECT_TRUE(pixelNear(before, cross, QColor(Qt::yellow), 40)) << "the crosshair";
    saveTestImageOnFailure(before, "before");

    // The move is sent straight to the display's event(), with no real pointer, at the centre of
    // the buttons area.
    QMouseEvent hover(QEvent::MouseMove, area.center(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    m_display->event(&hover);
    // At rest a button shows at 0.4 of its black face over the picture.
    QImage shown;
    // A black face at 0.4 opacity leaves 0.6 of the picture behind it, hence the scaled
    // background.
    EXPECT_TRUE(grabUntil(shown, [&](const QImage& image) { return pixelNear(image, face, scaled(background(0), 0.6), 10); },
                          10000));
    // The camera's own crosshair marks the centre.
    EXPECT_TRUE(pixelNear(shown, cross, QColor(Qt::yellow), 40));
    saveTestImageOnFailure(shown, "pad");
}

TEST_F(PtzZoomGl, AZoomedCellShowsItsBarsAndItsWindowIsMarkedInTheOtherCellOfTheCamera)
{
    setContext(InputContextZoom);
    // The zoom window is set on cell 0, and cell 2 shows the same camera, so the mark is expected
    // there.
    const QRect zoom(2500, 2500, 5000, 5000);
    m_layout.setZoom(0, zoom);
    const QRect first = cell(0);
    const QRect other = cell(2);
    // Four pixels inside cell 0's right edge, at half height, where the bar darkens the picture to
    // half.
    const QPoint bar(first.right() - 4, first.center().y());
    const QPoint mark = QVideoLayerZoom::toPixels(zoom, other).center() + QPoint(0, 30);
    QColor markColour(Qt::darkBlue);
    const QColor bg = background(0);
    // The mark is the background at 175/255 plus dark blue at 80/255, in integer arithmetic. With
    // a background blue of 100, that is (100 * 175 + 128 * 80) / 255 = 108.
    const QColor marked((bg.red() * 175 + markColour.red() * 80) / 255, (bg.green() * 175 + markColour.green() * 80) / 255,
                        (bg.blue() * 175 + markColour.blue() * 80) / 255);
    QImage image;
    EXPECT_TRUE(grabUntil(
        image,
        [&](const QImage& picture) {
            return pixelNear(picture, bar, scaled(bg, 0.5), 12) && pixelNear(picture, mark, marked, 12);
        },
        10000));
    // Outside the bar's span the edge shows the picture.
    EXPECT_TRUE(pixelNear(image, QPoint(bar.x(), first.top() + 20), bg, 10));
    saveTestImageOnFailure(image, "zoomed");

    // The bars stay in every mode; the marks only in zoom mode.
    setContext(InputContextDefault);
    EXPECT_TRUE(grabUntil(
        image,
        [&](const QImage& picture) {
            // The bar still darkens its pixel, while the mark's pixel is back to the plain
            // background.
            return pixelNear(picture, bar, scaled(bg, 0.5), 12) && pixelNear(picture, mark, bg, 10);
        },
        10000));
    saveTestImageOnFailure(image, "default");
}
