// The text layer driven call by call over a hand-made display model and a
// renderer that logs what is drawn.
#include "IfApp.h"
#include "IfFrame.h"
#include "IfFrameAllocator.h"
#include "IfFrameMeta.h"
#include "LoadedCore.h"
#include "MSecsTime.h"
#include "QCoreTaskScheduler.h"
#include "QIfPtr.h"
#include "QVideoLayerText.h"
#include "QVideoRedraw.h"
#include "TestCurrentItem.h"
#include "TestKov.h"
#include "TestRenderer.h"
#include "TestVideoChannel.h"
#include "TestVideoDisplay.h"
#include "WallClockShift.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The core is loaded once per suite and shared through s_core. Each test gets its own model,
// camera, renderer and display, which SetUp wires together before makeLayer builds the layer.
class TextLayer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_core = new LoadedCore;
        ASSERT_TRUE(s_core->load());
    }
    static void TearDownTestSuite()
    {
        delete s_core;
        s_core = nullptr;
    }

    void SetUp() override
    {
        // Every test starts with this name. The rename tests change it later, and the layer's name
        // check picks up the change.
        camera->channelName = QStringLiteral("Camera 1");
        // The layer finds the current camera through m_kov, and the display hands it the logging
        // renderer.
        m_kov.parts.currentItem = &current;
        display.rendererPtr = &renderer;
    }

    // One camera item per rectangle, all of the same camera.
    void makeLayer(const QList<QRect>& rects, IfTaskScheduler* scheduler = nullptr)
    {
        // Clearing first lets a test call makeLayer again with new cells. The new layer replaces
        // the old one, which the unique_ptr destroys.
        display.items.clear();
        for (const QRect& rect : rects) {
            TestVideoDisplay::Item item;
            item.rect = rect;
            // Every cell shows the same view. Tests that need a cell of its own change its view
            // afterwards.
            item.view = QStringLiteral("video.live.0.ovra.001.0");
            item.channel = camera.get();
            display.items << item;
        }
        layer = std::make_unique<QVideoLayerText>(&m_kov, nullptr, &display);
        // initialize comes before rebuild. Only the threaded test passes a scheduler; the others
        // pass nullptr.
        layer->initialize(scheduler);
        layer->rebuild();
    }

    QIfPtr<IfFrame> frame(qint64 time, bool flag = false)
    {
        IfFrame* out = nullptr;
        EXPECT_TRUE(s_core->app()->frameAllocator()->alloc(16, &out));
        QIfPtr<IfFrame> f;
        // adopt takes over the allocator's reference, so the frame is released with its last
        // QIfPtr.
        f.adopt(out);
        // A time of 0 marks a frame without a time, which leaves the clock empty.
        f->meta()->setTime(time);
        f->meta()->setFlag(flag);
        return f;
    }

    // The texture quads drawn by the last paint.
    QVector<TestDrawOp> paintedTextures()
    {
        // Only the draw ops of this one paint are returned.
        renderer.ops.clear();
        layer->paint();
        return renderer.of(TestDrawOp::Texture);
    }

    static LoadedCore* s_core;
    TestKov m_kov;
    TestCurrentItem current;
    QIfPtr<TestVideoChannel> camera{new TestVideoChannel};
    TestRenderer renderer;
    TestVideoDisplay display;
    std::unique_ptr<QVideoLayerText> layer;
};

LoadedCore* TextLayer::s_core = nullptr;

// The mark textures come first: flag dot, ring, big dot.
enum { FlagDot, Ring, BigDot, NameTexture };

} // namespace

TEST_F(TextLayer, CellSizeChoosesTheTextSizeAndSmallCellsShowNoText)
{
    struct Case
    {
        QSize cell;
        int boxHeight;
        bool texts;
    };
    // The box height is 16 up to a height of 400, 26 up to 800, and 36 above. Texts are hidden for
    // widths up to 192 or heights up to 128. For example, 640x401 gives a 26-high box and a 156x26
    // time texture.
    const Case cases[] = {
        {{640, 400}, 16, true}, {{640, 401}, 26, true},  {{640, 800}, 26, true}, {{640, 801}, 36, true},
        {{192, 400}, 16, false}, {{193, 400}, 16, true}, {{640, 128}, 16, false}, {{640, 129}, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cell.width() << "x" << c.cell.height());
        // Clearing makes the new layer's textures start at index 0: three marks, then the name.
        renderer.textures.clear();
        makeLayer({QRect(QPoint(100, 50), c.cell)});
        ASSERT_EQ(4, renderer.textures.size());
        TestLoggedTexture* name = renderer.textures[NameTexture];
        EXPECT_EQ(QSize(c.cell.width(), c.boxHeight), name->imageSize());
        // The first frame adds the time and date textures at indices 4 and 5.
        layer->frameReceived(0, frame(1700000000000).get());
        ASSERT_EQ(6, renderer.textures.size());
        TestLoggedTexture* time = renderer.textures[4];
        EXPECT_EQ(QSize(6 * c.boxHeight, c.boxHeight), time->imageSize());
        const QVector<TestDrawOp> drawn = paintedTextures();
        // Cells that are too small still make their textures but draw none of them.
        if (!c.texts) {
            EXPECT_TRUE(drawn.isEmpty());
            continue;
        }
        ASSERT_EQ(3, drawn.size());
        EXPECT_EQ(name, drawn[0].texture);
        EXPECT_EQ(QPointF(115, 55), drawn[0].rect.topLeft());
        // The right edge is inset by 5. For a 640-wide cell at x 100 it is 734, so a 156-wide time
        // starts at 578. The date lies right below it.
        const double right = 100 + c.cell.width() - 1 - 5;
        EXPECT_EQ(QRectF(right - 6 * c.boxHeight, 55, 6 * c.boxHeight, c.boxHeight), drawn[1].rect);
        EXPECT_EQ(QRectF(right - 6 * c.boxHeight, 55 + c.boxHeight, 6 * c.boxHeight, c.boxHeight), drawn[2].rect);
    }
}

TEST_F(TextLayer, NameIsPaintedAsPlainTextInTheStyleGreen)
{
    // The rightmost painted column of the cell's name.
    const auto extent = [&](const QString& name, bool* green) {
        camera->channelName = name;
        renderer.textures.clear();
        makeLayer({QRect(0, 0, 640, 480)});
        // With no upload, value(0) is a null image, the loops do not run, and the extent stays -1.
        const QImage painted = renderer.textures[NameTexture]->images.value(0);
        int right = -1;
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x) {
                const QColor c = painted.pixelColor(x, y);
                if (c.alpha() > 0)
                    right = qMax(right, x);
                // Only a strongly opaque, almost pure green pixel counts as the style green.
                if (c.alpha() >= 190 && c.red() < 10 && c.blue() < 10 && c.green() > 150)
                    *green = true;
            }
        return right;
    };
    bool green = false;
    const int plain = extent(QStringLiteral("Camera"), &green);
    EXPECT_TRUE(green);
    ASSERT_GT(plain, 15);
    // Markup from a server is shown as it stands, not applied.
    EXPECT_GT(extent(QStringLiteral("<b>Camera</b>"), &green), plain + 30);
}

TEST_F(TextLayer, ARenamedCameraIsPaintedAnewAfterTheWallClockWasSetBack)
{
    makeLayer({QRect(0, 0, 640, 480)});
    TestLoggedTexture* name = renderer.textures[NameTexture];
    paintedTextures();
    // The number of name pictures uploaded before the rename.
    const int painted = name->images.size();
    // The wall clock goes back an hour. The name check must still run within the six-second wait,
    // repainting on each poll.
    WallClockShift setBack(-3600LL * 1000);
    camera->channelName = QStringLiteral("Gate");
    // Names are checked every two seconds of real time.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            paintedTextures();
            return name->images.size() > painted;
        },
        6000));
}

TEST_F(TextLayer, TimeRepaintsEachSecondDateEachDayTimeZeroClears)
{
    // Two cells make two name textures at indices 3 and 4. The first frame's time and date then
    // land at 5 and 6, and the second cell's time at 7.
    makeLayer({QRect(0, 0, 640, 480), QRect(641, 0, 640, 480)});
    const qint64 t = dateTimeToMSecs(QDateTime(QDate(2026, 3, 14), QTime(10, 20, 30)));
    layer->frameReceived(0, frame(t + 100).get());
    TestLoggedTexture* time = renderer.textures[5];
    TestLoggedTexture* date = renderer.textures[6];
    ASSERT_EQ(1, time->images.size());
    // t + 900 is still in second 30, so nothing is uploaded; t + 1000 starts second 31.
    layer->frameReceived(0, frame(t + 900).get());
    EXPECT_EQ(1, time->images.size()) << "same second";
    layer->frameReceived(0, frame(t + 1000).get());
    EXPECT_EQ(2, time->images.size());
    EXPECT_NE(time->images[0], time->images[1]);
    EXPECT_EQ(1, date->images.size()) << "same day";

    // The second cell showing the same second takes the first one's picture.
    layer->frameReceived(1, frame(t + 1500).get());
    TestLoggedTexture* otherTime = renderer.textures[7];
    EXPECT_EQ(time->images.last(), otherTime->images.value(0));

    // A frame without a time leaves the cell's clock empty.
    layer->frameReceived(0, frame(0).get());
    QImage empty(time->images.last().size(), QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    EXPECT_EQ(empty, time->images.last());
    EXPECT_EQ(empty, date->images.last());
}

TEST_F(TextLayer, ArchiveCellShowsTheDotWhileFramesComeAndTheRingAfterSixtyRefreshes)
{
    makeLayer({QRect(0, 0, 100, 100)});
    // The flag is set after makeLayer and is read at paint time.
    display.items[0].archive = true;
    const auto mark = [&]() -> int {
        for (const TestDrawOp& op : paintedTextures())
            if (op.texture == renderer.textures[Ring] || op.texture == renderer.textures[BigDot]) {
                // The mark sits 5 pixels in from the cell's last row and column: 100 - 1 - 5 - 16
                // = 78.
                EXPECT_EQ(QRectF(78, 78, 16, 16), op.rect);
                EXPECT_DOUBLE_EQ(0.5, op.opacity);
                return op.texture == renderer.textures[Ring] ? Ring : BigDot;
            }
        return -1;
    };
    // Before any frame the ring shows. A frame shows the dot for FrameCountdown - 1 paints, and
    // the ring returns on the next one.
    EXPECT_EQ(Ring, mark());
    layer->frameReceived(0, frame(1000).get());
    for (int i = 1; i < QVideoLayerText::FrameCountdown; ++i)
        ASSERT_EQ(BigDot, mark()) << i;
    EXPECT_EQ(Ring, mark());
    layer->frameReceived(0, frame(2000).get());
    EXPECT_EQ(BigDot, mark());
}

TEST_F(TextLayer, CurrentCameraOutlineFlashesInAndOtherCellsLoseItAtOnce)
{
    makeLayer({QRect(0, 0, 640, 480), QRect(641, 0, 640, 480)});
    // A view of its own makes the second cell the only match for the current camera.
    display.items[1].view = QStringLiteral("video.live.0.ovra.002.0");
    current.video = display.items[1].view;
    layer->onVideoChannelChanged();
    int maxInner = 0;
    int lastOuter = -1;
    for (int tick = 0; tick <= 100; ++tick) {
        display.ticks = tick;
        renderer.ops.clear();
        layer->paint();
        const QVector<TestDrawOp> outlines = renderer.of(TestDrawOp::Outline);
        if (tick == 0) {
            EXPECT_TRUE(outlines.isEmpty());
            continue;
        }
        // From tick 1 there are three outlines. All lie in the current cell, and the outermost is
        // the cell itself.
        ASSERT_EQ(3, outlines.size()) << tick;
        for (const TestDrawOp& op : outlines)
            EXPECT_TRUE(QRectF(641, 0, 640, 480).contains(op.rect)) << "only the current cell";
        EXPECT_EQ(QRectF(641, 0, 640, 480), outlines[2].rect);
        maxInner = qMax(maxInner, outlines[0].color.alpha());
        lastOuter = outlines[2].color.alpha();
    }
    EXPECT_GT(maxInner, 0) << "the overshoot shows the inner lines";
    // By tick 100 the outer line settles at alpha 196.
    EXPECT_EQ(196, lastOuter);

    current.video = display.items[0].view = QStringLiteral("video.live.0.ovra.003.0");
    layer->onVideoChannelChanged();
    // The first paint takes in the change. The next tick then shows outlines only in the new
    // current cell.
    layer->paint();
    display.ticks = 101;
    renderer.ops.clear();
    layer->paint();
    for (const TestDrawOp& op : renderer.of(TestDrawOp::Outline))
        EXPECT_TRUE(QRectF(0, 0, 640, 480).contains(op.rect));
}

TEST_F(TextLayer, WaitingStreamShowsSevenGreyBlocksAtTheCellBottom)
{
    makeLayer({QRect(0, 0, 640, 480)});
    display.items[0].waiting = true;
    renderer.ops.clear();
    layer->paint();
    const QVector<TestDrawOp> blocks = renderer.of(TestDrawOp::Fill);
    ASSERT_EQ(7, blocks.size());
    for (int i = 0; i < 7; ++i) {
        // The blocks are 10 wide and 12 apart, so 2 pixels separate them. They are centred on
        // block 3 and half transparent.
        EXPECT_EQ(QSizeF(10, 6), blocks[i].rect.size());
        EXPECT_EQ(blocks[3].rect.x() + (i - 3) * 12, blocks[i].rect.x());
        EXPECT_EQ(128, blocks[i].color.alpha());
    }
    // The middle block's bottom stays on or above row 479, the cell's last row.
    EXPECT_LE(blocks[3].rect.bottom(), 479);
}

// A display draws only when something changed: the marks that change by
// refresh rather than by frame ask for the drawings they need, a still live
// cell for none.
TEST_F(TextLayer, WaitingBlocksAndAnArchiveDotKeepTheDisplayDrawingAStillLiveCellDoesNot)
{
    makeLayer({QRect(0, 0, 640, 480)});
    QVideoRedraw redraw(display.animationClock());
    // Any request pending before is taken and dropped, so only what this one paint asked for
    // counts.
    const auto paintAsks = [&] {
        redraw.take(display.ticks);
        layer->paint();
        return redraw.take(display.ticks);
    };
    layer->frameReceived(0, frame(1000).get());
    EXPECT_FALSE(paintAsks()) << "a live cell between its frames";

    display.items[0].waiting = true;
    EXPECT_TRUE(paintAsks()) << "the blocks run";
    EXPECT_TRUE(paintAsks()) << "the blocks still run";
    display.items[0].waiting = false;
    EXPECT_FALSE(paintAsks());

    display.items[0].archive = true;
    layer->frameReceived(0, frame(2000).get());
    // The dot asks for each refresh until the ring is due. Then nothing changes, and no drawing is
    // asked.
    for (int i = 1; i < QVideoLayerText::FrameCountdown; ++i)
        ASSERT_TRUE(paintAsks()) << "the dot waits for its ring, refresh " << i;
    EXPECT_FALSE(paintAsks()) << "the ring drawn, it stands";

    // A new current camera flashes its outline in.
    redraw.take(display.ticks);
    current.video = display.items[0].view;
    layer->onVideoChannelChanged();
    // A new current camera asks for drawings even without a paint.
    EXPECT_TRUE(redraw.take(display.ticks));
}

TEST_F(TextLayer, ARenamedCameraIsDrawnAnewWhileItsPictureStandsStill)
{
    QCoreTaskScheduler thread;
    // The layer's checks run on this scheduler thread, so the test touches display state only
    // under the display's mutex.
    thread.start();
    makeLayer({QRect(0, 0, 640, 480)}, &thread);
    TestLoggedTexture* name = renderer.textures[NameTexture];
    int painted = 0;
    {
        QMutexLocker lock(display.mutex());
        paintedTextures();
        painted = name->images.size();
    }
    QVideoRedraw redraw(display.animationClock());
    redraw.take(display.ticks);
    {
        QMutexLocker lock(display.mutex());
        camera->channelName = QStringLiteral("Gate");
    }
    // No frame comes and nothing paints: the layer's own check asks.
    EXPECT_TRUE(QTest::qWaitFor([&] { return redraw.take(display.ticks); }, 6000));
    {
        QMutexLocker lock(display.mutex());
        paintedTextures();
        EXPECT_GT(name->images.size(), painted) << "the drawing asked for shows the new name";
        // The layer is cleared under the lock before the scheduler thread is stopped.
        layer->clear();
    }
    thread.stop();
}
