// What a camera cell shows of a frame much larger than the cell: a display
// with the camera layer, frames of a known pattern handed to it as a
// channel's frames arrive, the back buffer read in the display thread. On
// the YUV shader path and, with KOV_GL_CAPS=noshader, on the RGB path.
#include "IfApp.h"
#include "IfFrame.h"
#include "IfFrameAllocator.h"
#include "QFramePlanes.h"
#include "QIfPtr.h"
#include "QVideoDisplay.h"
#include "QVideoDisplayFactory.h"
#include "QVideoLayerCamera.h"
#include "QVideoRendererGlFactory.h"
#include "TestCoreFixture.h"
#include "TestDisplayTicks.h"
#include "TestGlHost.h"
#include "TestLayoutSettings.h"
#include "TestPixels.h"
#include "TestReadbackLayer.h"
#include "TestThreadCall.h"
#include "TestYuvColour.h"

#include <QMutexLocker>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QSize kHostSize(960, 360);
const QSize kFrameSize(1280, 720);
// The GL's linear filter and the media library's conversion differ from the
// exact colour by a few levels.
constexpr int kCellScalingTolerance = 8;

// The frame is three by three blocks, each of its own colour, row by row.
const QColor kBlocks[9] = {
    {191, 0, 0},   {0, 191, 0},     {0, 0, 191},     // red, green, blue
    {191, 191, 0}, {191, 191, 191}, {0, 191, 191},   // yellow, white, cyan
    {191, 0, 191}, {96, 96, 96},    {255, 128, 0},   // magenta, grey, orange
};

// The block pattern as a YUV 4:2:0 picture with a border, as decoded frames
// have; one reference for the caller.
IfFrame* blockFrame(IfFrameAllocator* allocator, const QSize& size)
{
    IfFrame* frame = nullptr;
    if (!allocator || !allocator->allocVideo(&frame, size.width(), size.height(), 16))
        return nullptr;
    QFramePlanes planes;
    if (!planes.assign(frame)) {
        frame->decRef();
        return nullptr;
    }
    const auto at = [&](int x, int y) {
        return TestYuvColour::fromRgb(kBlocks[(y * 3 / planes.height()) * 3 + x * 3 / planes.width()]);
    };
    for (int y = 0; y < planes.height(); ++y)
        for (int x = 0; x < planes.width(); ++x)
            planes.plane(0)[y * planes.stride(0) + x] = static_cast<unsigned char>(at(x, y).y);
    for (int y = 0; y < planes.height() / 2; ++y)
        for (int x = 0; x < planes.width() / 2; ++x) {
            const TestYuvColour yuv = at(2 * x, 2 * y);
            planes.plane(1)[y * planes.stride(1) + x] = static_cast<unsigned char>(yuv.u);
            planes.plane(2)[y * planes.stride(2) + x] = static_cast<unsigned char>(yuv.v);
        }
    return frame;
}

// The colour a block shows, through the same studio-range conversion.
QColor shownColour(int block)
{
    const TestYuvColour c = TestYuvColour::fromRgb(kBlocks[block]);
    const double y = 1.164 * (c.y - 16);
    const auto clamp = [](double v) { return qBound(0, int(v + 0.5), 255); };
    return QColor(clamp(y + 1.596 * (c.v - 128)), clamp(y - 0.392 * (c.u - 128) - 0.813 * (c.v - 128)),
                  clamp(y + 2.017 * (c.u - 128)));
}

// A point of a cell, as fractions of its width and height, and the block of
// the frame that must show there.
struct Probe
{
    double x;
    double y;
    int block;
};

QPoint probePoint(const QRect& cell, const Probe& probe)
{
    return QPoint(cell.x() + int(probe.x * (cell.width() - 1) + 0.5), cell.y() + int(probe.y * (cell.height() - 1) + 0.5));
}

class CameraCellGl : public TestCoreFixture<::testing::TestWithParam<const char*>>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TestCoreFixture::SetUp());
        m_host = std::make_unique<TestGlHost>(kHostSize);
        m_host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
        m_factory = std::make_unique<QVideoDisplayFactory>();
        qputenv("KOV_GL_CAPS", GetParam());
        m_factory->addRenderer(new QVideoRendererGlFactory);
        qunsetenv("KOV_GL_CAPS");
        // The whole frame; its top left quarter; a quarter off the middle.
        m_layout.setZoom(1, QRect(0, 0, 5000, 5000));
        m_layout.setZoom(2, QRect(2500, 5000, 5000, 5000));
        m_display = std::make_unique<QVideoDisplay>(&m_kov, m_factory->displayThread(),
                                                    m_factory->createRenderer(0, m_host.get()), &m_layout,
                                                    m_host.get(), QVariantHash());
        ASSERT_NE(nullptr, m_display->renderer());
        m_camera = new QVideoLayerCamera(&m_kov, m_host.get(), m_display.get());
        m_display->addLayer(m_camera);
        m_readback = new TestReadbackLayer(kHostSize);
        m_display->addLayer(m_readback);
        m_display->setSize(kHostSize);
        ASSERT_TRUE(m_display->start());
        // The cells fade in over thirty ticks after the start.
        ASSERT_TRUE(waitTicks(35));
    }

    void TearDown() override
    {
        m_display.reset();
        m_factory.reset();
        m_host.reset();
    }

    // As a channel's frame reaches the display: in its thread.
    void deliver(IfFrame* frame, int item)
    {
        ASSERT_TRUE(runInThread(m_factory->displayThread(), [&] { m_display->onChannelFrame(frame, 0, item); }));
    }

    bool waitTicks(int count) { return TestDisplayTicks::waitTicks(*m_display, count, 20000); }

    QRect cell(int item)
    {
        QMutexLocker lock(m_display->mutex());
        return m_display->itemRect(item);
    }

    // Grabs until the probe of the cell shows its block; that picture, else
    // the last.
    QImage grabShowing(int item, const Probe& probe)
    {
        QImage image;
        const QRect rect = cell(item);
        m_readback->grabUntil(
            m_display.get(), image,
            [&](const QImage& picture) {
                return pixelNear(picture, probePoint(rect, probe), shownColour(probe.block), kCellScalingTolerance);
            },
            10000);
        return image;
    }

    TestLayoutSettings m_layout{3};
    std::unique_ptr<TestGlHost> m_host;
    std::unique_ptr<QVideoDisplayFactory> m_factory;
    std::unique_ptr<QVideoDisplay> m_display;
    QVideoLayerCamera* m_camera = nullptr;
    TestReadbackLayer* m_readback = nullptr;
};

} // namespace

// Each cell shows the frame scaled to it, or the zoom rectangle of it: the
// colour at the cell's centre and near its corners, and on both sides of a
// block edge, which lies where the zoom puts it.
TEST_P(CameraCellGl, ACellShowsTheFrameScaledToItOrItsZoomRectangle)
{
    QIfPtr<IfFrame> frame;
    frame.adopt(blockFrame(m_kov.parts.app->frameAllocator(), kFrameSize));
    ASSERT_TRUE(frame);
    for (int item = 0; item < 3; ++item)
        ASSERT_NO_FATAL_FAILURE(deliver(frame.get(), item));

    // Near the corners: 3% in from each edge.
    const double in = 0.03;
    const double out = 1 - in;
    const struct Cell
    {
        const char* what;
        QVector<Probe> probes;
    } cells[3] = {
        {"whole frame",
         {{0.5, 0.5, 4}, {in, in, 0}, {out, in, 2}, {in, out, 6}, {out, out, 8},
          // The first column of blocks ends at a third of the cell.
          {0.30, 0.5, 3}, {0.37, 0.5, 4}}},
        // Frame x 0 to 640, y 0 to 360: a block and a half each way.
        {"zoom 0, 0, 5000, 5000",
         {{0.5, 0.5, 0}, {in, in, 0}, {out, in, 1}, {in, out, 3}, {out, out, 4},
          // The blocks' edges at x 426.7 and y 240: two thirds of the cell.
          {0.62, 0.25, 0}, {0.71, 0.25, 1}, {0.25, 0.62, 0}, {0.25, 0.71, 3}}},
        // Frame x 320 to 960, y 360 to 720.
        {"zoom 2500, 5000, 5000, 5000",
         {{0.5, 0.5, 7}, {in, in, 3}, {out, in, 5}, {in, out, 6}, {out, out, 8},
          // Edges at x 426.7 and 853.3 (a sixth and five sixths of the
          // cell), y 480 (a third).
          {0.13, 0.75, 6}, {0.20, 0.75, 7}, {0.80, 0.75, 7}, {0.87, 0.75, 8}, {0.5, 0.30, 4}, {0.5, 0.37, 7}}},
    };

    const QImage picture = grabShowing(0, cells[0].probes.first());
    ASSERT_FALSE(picture.isNull());
    for (int item = 0; item < 3; ++item) {
        const QRect rect = cell(item);
        for (const Probe& probe : cells[item].probes)
            EXPECT_TRUE(pixelNear(picture, probePoint(rect, probe), shownColour(probe.block), kCellScalingTolerance))
                << cells[item].what << " at " << probe.x << ", " << probe.y << ": block " << probe.block;
    }
    saveTestImageOnFailure(picture, QStringLiteral("cells"));
}

// A frame of the cell's own size (as the decoder hands over pictures scaled
// to the size a cell asked for) is drawn about pixel for pixel: the blocks'
// colours at the centre and corners, and their edges within two pixels of
// where they lie in the frame.
TEST_P(CameraCellGl, AFrameOfTheCellsSizeShowsItsBlocksWhereTheyLie)
{
    const QRect rect = cell(0);
    const QSize size(rect.width() & ~1, rect.height() & ~1);
    QIfPtr<IfFrame> frame;
    frame.adopt(blockFrame(m_kov.parts.app->frameAllocator(), size));
    ASSERT_TRUE(frame);
    ASSERT_NO_FATAL_FAILURE(deliver(frame.get(), 0));

    const double in = 0.03;
    const double out = 1 - in;
    QVector<Probe> probes = {{0.5, 0.5, 4}, {in, in, 0}, {out, in, 2}, {in, out, 6}, {out, out, 8}};
    const QImage picture = grabShowing(0, probes.first());
    ASSERT_FALSE(picture.isNull());
    for (const Probe& probe : probes)
        EXPECT_TRUE(pixelNear(picture, probePoint(rect, probe), shownColour(probe.block), kCellScalingTolerance))
            << "at " << probe.x << ", " << probe.y << ": block " << probe.block;
    // The first and second block columns meet at a third of the frame's
    // width, the rows at a third of its height.
    const int edgeX = rect.x() + (size.width() + 2) / 3;
    const int edgeY = rect.y() + (size.height() + 2) / 3;
    const int midY = rect.y() + rect.height() / 2;
    const int midX = rect.x() + rect.width() / 2;
    const struct
    {
        QPoint at;
        int block;
    } edges[] = {{{edgeX - 3, midY}, 3}, {{edgeX + 2, midY}, 4}, {{midX, edgeY - 3}, 1}, {{midX, edgeY + 2}, 4}};
    for (const auto& edge : edges)
        EXPECT_TRUE(pixelNear(picture, edge.at, shownColour(edge.block), kCellScalingTolerance))
            << "at " << edge.at.x() << ", " << edge.at.y() << ": block " << edge.block;
    saveTestImageOnFailure(picture, QStringLiteral("cell-size"));
}

// A status text takes the picture away; a zoom change afterwards does not
// bring the last picture back, the next picture does.
TEST_P(CameraCellGl, AfterAStatusTextAZoomChangeShowsNoStalePicture)
{
    IfFrameAllocator* allocator = m_kov.parts.app->frameAllocator();
    QIfPtr<IfFrame> frame;
    frame.adopt(blockFrame(allocator, kFrameSize));
    IfFrame* rawText = nullptr;
    ASSERT_TRUE(allocator->allocText(&rawText, QStringLiteral("Device not connected")));
    QIfPtr<IfFrame> text;
    text.adopt(rawText);
    ASSERT_TRUE(frame);

    const Probe centre{0.5, 0.5, 4};
    ASSERT_NO_FATAL_FAILURE(deliver(frame.get(), 0));
    const QImage before = grabShowing(0, centre);
    ASSERT_TRUE(pixelNear(before, probePoint(cell(0), centre), shownColour(4), kCellScalingTolerance));
    const QColor background = before.pixelColor(cell(0).topLeft() - QPoint(1, 1));

    ASSERT_NO_FATAL_FAILURE(deliver(text.get(), 0));
    QMetaObject::invokeMethod(m_camera, "setZoom", Q_ARG(int, 0), Q_ARG(QRect, QRect(0, 0, 5000, 5000)));
    // The zoom animation runs ten ticks.
    ASSERT_TRUE(waitTicks(20));
    const QImage after = m_readback->grab(m_display.get());
    ASSERT_FALSE(after.isNull());
    EXPECT_TRUE(pixelNear(after, probePoint(cell(0), centre), background, 2));
    saveTestImageOnFailure(after, QStringLiteral("after-text"));

    // The next picture shows zoomed.
    ASSERT_NO_FATAL_FAILURE(deliver(frame.get(), 0));
    const QImage again = grabShowing(0, Probe{0.5, 0.5, 0});
    EXPECT_TRUE(pixelNear(again, probePoint(cell(0), Probe{0.5, 0.5, 0}), shownColour(0), kCellScalingTolerance));
    saveTestImageOnFailure(again, QStringLiteral("again"));
}

INSTANTIATE_TEST_SUITE_P(Caps, CameraCellGl, ::testing::Values("", "noshader"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? "RgbTexture" : "YuvShader");
                         });
