// The input-mode banner and the PTZ camera choice, over a hand-made display
// model, switched by the root's input context; the banner is painted by the layer's task in a real task thread.
#include "QCoreTaskScheduler.h"
#include "QIfPtr.h"
#include "QInputDeviceContext.h"
#include "QVideoLayerContextInfo.h"
#include "TestCmdLine.h"
#include "TestCurrentItem.h"
#include "TestKov.h"
#include "TestRenderer.h"
#include "TestVideoChannel.h"
#include "TestVideoDisplay.h"
#include "TestThreadCall.h"

#include <QMutexLocker>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ContextInfoLayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_kov.parts.currentItem = &current;
        m_kov.parts.cmdLine = &cmdLine;
        m_kov.parts.input = &input;
        m_kov.parts.inputDeviceContext = &input;
        display.rendererPtr = &renderer;
        display.setGrid(2, 2);
        scheduler.start();
    }
    void TearDown() override
    {
        // In the display's thread, as the display clears its layers.
        if (layer) {
            EXPECT_TRUE(runInThread(&scheduler, [this] {
                QMutexLocker lock(display.mutex());
                layer->clear();
            }));
        }
        scheduler.stop();
    }

    void makeLayer()
    {
        layer = std::make_unique<QVideoLayerContextInfo>(&m_kov, nullptr, &display);
        layer->initialize(&scheduler);
    }

    // The banner texture, or null when none was made.
    TestLoggedTexture* banner() const
    {
        for (TestLoggedTexture* texture : renderer.textures)
            if (texture->imageSize() == QSize(400, 200))
                return texture;
        return nullptr;
    }

    // Sets the mode through the root's input context and waits until the
    // task has painted the banner.
    void switchTo(InputContext context)
    {
        int before = 0;
        {
            QMutexLocker lock(display.mutex());
            before = banner() ? banner()->images.size() : 0;
        }
        input.setContext(context);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QMutexLocker lock(display.mutex());
            return banner() && banner()->images.size() > before;
        }));
    }

    // The band's alpha drawn at that tick; -1 when nothing is drawn.
    int bandAlphaAt(qint64 tick)
    {
        QMutexLocker lock(display.mutex());
        display.ticks = tick;
        renderer.ops.clear();
        layer->paint();
        const QVector<TestDrawOp> fills = renderer.of(TestDrawOp::Fill);
        return fills.isEmpty() ? -1 : fills[0].color.alpha();
    }

    TestKov m_kov;
    TestCmdLine cmdLine;
    TestCurrentItem current;
    QInputDeviceContext input;
    TestRenderer renderer;
    TestVideoDisplay display;
    QCoreTaskScheduler scheduler;
    std::unique_ptr<QVideoLayerContextInfo> layer;
};

bool hasPaintIn(const QImage& image, const QRect& rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

TEST(ContextInfoTexts, EachModeHasItsTitleAndHint)
{
    struct Case
    {
        int context;
        const char* title;
        const char* hint;
    };
    const Case cases[] = {
        {0, "Default mode", ""},
        {1, "PTZ mode", "use mouse to control PTZ cameras"},
        {2, "VIEW mode", "use mouse to place cameras on layout"},
        {3, "ZOOM mode", "use mouse to control digital zoom on cameras"},
        {4, "TEXT mode", ""},
        {5, "", ""},
        {-1, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QString(c.title), QVideoLayerContextInfo::title(c.context)) << c.context;
        EXPECT_EQ(QString(c.hint), QVideoLayerContextInfo::hint(c.context)) << c.context;
    }
}

TEST_F(ContextInfoLayer, BannerStandsTwentyTicksThenFadesOverTen)
{
    makeLayer();
    display.ticks = 100;
    switchTo(InputContextZoom);
    const QImage zoom = banner()->images.last();
    // Title at the top of the text box, the hint at its bottom.
    EXPECT_TRUE(hasPaintIn(zoom, QRect(0, 50, 400, 40)));
    EXPECT_TRUE(hasPaintIn(zoom, QRect(0, 160, 400, 20)));
    EXPECT_FALSE(hasPaintIn(zoom, QRect(0, 0, 400, 50)));

    for (qint64 tick : {100, 110, 119})
        EXPECT_EQ(196, bandAlphaAt(tick)) << tick;
    EXPECT_NEAR(196, bandAlphaAt(120), 1);
    EXPECT_NEAR(98, bandAlphaAt(125), 1);
    EXPECT_EQ(-1, bandAlphaAt(130));

    // Across the middle of the 1280 x 960 display, the texture centred.
    bandAlphaAt(110);
    ASSERT_EQ(2, renderer.ops.size());
    EXPECT_EQ(QRectF(0, 380, 1280, 200), renderer.ops[0].rect);
    EXPECT_EQ(QRectF(440, 380, 400, 200), renderer.ops[1].rect);
    EXPECT_DOUBLE_EQ(1.0, renderer.ops[1].opacity);

    // The same mode again shows its banner again; the text mode has no hint.
    {
        QMutexLocker lock(display.mutex());
        display.ticks = 130;
    }
    switchTo(InputContextZoom);
    EXPECT_EQ(196, bandAlphaAt(131));
    switchTo(InputContextText);
    EXPECT_FALSE(hasPaintIn(banner()->images.last(), QRect(0, 160, 400, 20)));

    // A display no higher than the banner shows none.
    display.displaySize = QSize(1280, 200);
    EXPECT_EQ(-1, bandAlphaAt(131));
}

TEST_F(ContextInfoLayer, PtzModeMakesAPtzCameraOfTheLayoutCurrent)
{
    QIfPtr<TestVideoChannel> fixed(new TestVideoChannel), ptzA(new TestVideoChannel), ptzB(new TestVideoChannel);
    ptzA->ptz = 1;
    ptzB->ptz = 2;
    const QString views[] = {"video.live.0.ovra.001.0", "video.live.0.ovra.002.0", "video.live.0.ovra.003.0"};
    IfVideoChannel* channels[] = {fixed.get(), ptzA.get(), ptzB.get()};
    for (int i = 0; i < 3; ++i) {
        display.items[i].view = views[i];
        display.items[i].channel = channels[i];
    }
    makeLayer();
    struct Case
    {
        const char* name;
        QString current;
        QString expected;
    };
    const Case cases[] = {
        {"a fixed camera gives way to the first PTZ cell", views[0], views[1]},
        {"a PTZ camera shown in the layout stays", views[2], views[2]},
        {"a camera outside the layout gives way", "video.live.0.ovra.009.0", views[1]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        current.video = c.current;
        switchTo(InputContextPtz);
        EXPECT_EQ(c.expected, current.video);
    }
    // Other modes leave the current camera alone.
    current.video = views[0];
    switchTo(InputContextView);
    EXPECT_EQ(views[0], current.video);

    // A layout without PTZ cameras leaves it too.
    display.items[1].channel = display.items[2].channel = fixed.get();
    switchTo(InputContextPtz);
    EXPECT_EQ(views[0], current.video);
    for (const auto* channel : {fixed.get(), ptzA.get(), ptzB.get()})
        EXPECT_EQ(1, channel->refCount()) << "every channel reference is given back";
}

TEST_F(ContextInfoLayer, SwitchedOffItShowsNothingAndLeavesTheCurrentCamera)
{
    cmdLine.values.insert("showInputContexInfo", false);
    QIfPtr<TestVideoChannel> ptz(new TestVideoChannel);
    ptz->ptz = 1;
    display.items[0].view = QStringLiteral("video.live.0.ovra.002.0");
    display.items[0].channel = ptz.get();
    makeLayer();
    EXPECT_FALSE(layer->isEnabled());
    current.video = QStringLiteral("video.live.0.ovra.001.0");
    input.setContext(InputContextPtz);
    EXPECT_EQ(0, current.sets);
    EXPECT_EQ(nullptr, banner());
    EXPECT_EQ(-1, bandAlphaAt(0));
}
