// The video display's model and tick loop in the display thread, with a
// recording layer and no renderer, over a real layout of the layout manager.
#include "LayoutFixture.h"
#include "QCoreTaskScheduler.h"
#include "QGridLayoutSettings.h"
#include "QInputDeviceContext.h"
#include "QVideoDisplay.h"
#include "QVideoRedraw.h"
#include "QVideoValueAnimator.h"
#include "TestCmdLine.h"
#include "TestDisplayTicks.h"
#include "TestLayoutSettings.h"
#include "TestRenderer.h"
#include "TestVideoLayer.h"
#include "VideoLayerInterface.h"
#include "WallClockShift.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPointer>
#include <QSemaphore>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// Notes every call the display makes, with the tick clock and the first
// item's opacity at each paint.
class RecordingLayer : public VideoLayerInterface
{
public:
    RecordingLayer(QStringList* calls, const QString& name, bool consumes = false)
        : m_calls(calls), m_name(name), m_consumes(consumes)
    {
    }

    void attach(VideoDisplayInterfaceEx* display) { m_display = display; }

    bool event(QEvent*) override
    {
        note("event");
        return m_consumes;
    }
    QList<QAction*> contextActions(const QPoint&, int item) override
    {
        note("contextActions");
        return {new QAction(QStringLiteral("%1/%2").arg(m_name).arg(item))};
    }
    void initialize(IfTaskScheduler*) override { note("initialize"); }
    void frameReceived(int, IfFrame*) override { note("frameReceived"); }
    void paint() override
    {
        ++paints;
        clocks << *m_display->animationClock();
        opacities << m_display->itemOpacity(0);
        // As a layer that paints by time does.
        if (keepsDrawing)
            QVideoRedraw::requestFor(m_display->animationClock());
    }
    void geometryChanged() override { note("geometryChanged"); }
    void rebuild() override
    {
        ++rebuilds;
        note("rebuild");
    }
    void clear() override { note("clear"); }

    int paints = 0;
    int rebuilds = 0;
    bool keepsDrawing = false;
    QList<qint64> clocks;
    QList<double> opacities;

private:
    void note(const char* call) { *m_calls << m_name + QLatin1Char(':') + QLatin1String(call); }

    QStringList* m_calls;
    QString m_name;
    bool m_consumes;
    VideoDisplayInterfaceEx* m_display = nullptr;
};

// Notes the tick's calls that start a drawing ("clear") and show the one
// drawn before ("present").
class FrameLogRenderer : public TestRenderer
{
public:
    void clear(const QColor&) override { calls << QStringLiteral("clear"); }
    void present() override { calls << QStringLiteral("present"); }

    QStringList calls;
};

// Holds the display thread inside the rebuild of the given number until the
// test lets it go.
class HoldingLayer : public TestVideoLayer
{
public:
    explicit HoldingLayer(int holdAt) : m_holdAt(holdAt) {}

    void rebuild() override
    {
        if (++m_rebuilds != m_holdAt)
            return;
        entered.release();
        leave.acquire();
    }

    QSemaphore entered;
    QSemaphore leave;

private:
    int m_holdAt;
    std::atomic<int> m_rebuilds{0};
};

// Stands for a layer whose press starts a drag: like QDrag::exec it runs an
// event loop of its own, in which whatever is queued runs, and then goes on
// with the display.
class NestedLoopLayer : public TestVideoLayer
{
public:
    // What the layer saw after its loop; owned by the test, as the layer
    // may be gone by the time the test reads it.
    struct Record
    {
        bool displayOutlivedTheLoop = false;
        int itemsAfterTheLoop = -1;
    };

    NestedLoopLayer(QVideoDisplay* display, Record* record) : m_display(display), m_record(record) {}

    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        const QPointer<QVideoDisplay> display = m_display;
        Record* record = m_record;
        QEventLoop loop;
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
        loop.exec();
        record->displayOutlivedTheLoop = !display.isNull();
        if (display) {
            QMutexLocker lock(display->mutex());
            record->itemsAfterTheLoop = display->itemCount();
        }
        return false;
    }

private:
    QPointer<QVideoDisplay> m_display;
    Record* m_record;
};

// A stored grid of 2 x 2 cells whose list names far more areas than that.
class OverlongLayout : public TestLayoutSettings
{
public:
    explicit OverlongLayout(int entries) : TestLayoutSettings(entries)
    {
        m_rects = {QRect(0, 0, 1, 1), QRect(1, 0, 1, 1), QRect(0, 1, 1, 1), QRect(1, 1, 1, 1)};
        while (m_rects.size() < entries)
            m_rects << QRect(0, 0, 1, 1);
    }

    void gridData(QSize& size, QList<QRect>& rects) override
    {
        size = QSize(2, 2);
        rects = m_rects;
    }

private:
    QList<QRect> m_rects;
};

class VideoDisplay : public LayoutFixture
{
protected:
    void SetUp() override
    {
        LayoutFixture::SetUp();
        m_cmdLine.values.insert(QStringLiteral("refreshInterval"), 17);
        m_kov.parts.cmdLine = &m_cmdLine;
        startManager();
        const QString id = m_manager->addLayout("u1", "layout.grid2x2c4", "Hall", 0, "");
        ASSERT_FALSE(id.isEmpty());
        m_layout = m_manager->layout(id);
        ASSERT_NE(nullptr, m_layout);
        m_thread.start();
    }

    void TearDown() override
    {
        m_display.reset();
        m_thread.stop();
        LayoutFixture::TearDown();
    }

    // A display with a bottom and a top recording layer, of the manager's
    // layout unless another is given.
    void makeDisplay(GridLayoutSettingsInterface* layout = nullptr, VideoRendererInterface* renderer = nullptr)
    {
        m_display = std::make_unique<QVideoDisplay>(&m_kov, &m_thread, renderer, layout ? layout : m_layout,
                                                    &m_widget, QVariantHash());
        for (RecordingLayer* layer : {bottom, top}) {
            layer->attach(m_display.get());
            ASSERT_TRUE(m_display->addLayer(layer));
        }
    }

    template <class F>
    auto locked(F f)
    {
        QMutexLocker lock(m_display->mutex());
        return f();
    }

    qint64 drawn() { return TestDisplayTicks::drawn(*m_display); }
    bool waitTicks(qint64 ticks) { return TestDisplayTicks::waitTicks(*m_display, ticks, 5000); }
    bool waitIdle() { return TestDisplayTicks::waitIdle(*m_display, 8000); }

    TestCmdLine m_cmdLine;
    QGridLayoutSettings* m_layout = nullptr;
    QCoreTaskScheduler m_thread;
    QWidget m_widget;
    QStringList m_calls;
    RecordingLayer* bottom = new RecordingLayer(&m_calls, "bottom");
    RecordingLayer* top = new RecordingLayer(&m_calls, "top", true);
    std::unique_ptr<QVideoDisplay> m_display;
};

} // namespace

TEST_F(VideoDisplay, CellsLeaveOnePixelBetweenThemAndTheSpareColumnsAtTheRight)
{
    makeDisplay();
    struct Case
    {
        QSize size;
        QList<QRect> areas;
        QRect spanning;
    };
    const Case cases[] = {
        {QSize(641, 481),
         {QRect(1, 1, 319, 239), QRect(321, 1, 319, 239), QRect(1, 241, 319, 239), QRect(321, 241, 319, 239)},
         QRect(1, 1, 639, 239)},
        {QSize(642, 481),
         {QRect(1, 1, 319, 239), QRect(321, 1, 319, 239), QRect(1, 241, 319, 239), QRect(321, 241, 319, 239)},
         QRect(1, 1, 639, 239)},
        // Too small for a pixel per cell: empty cells, never negative ones.
        {QSize(3, 3), {QRect(1, 1, 0, 0), QRect(2, 1, 0, 0), QRect(1, 2, 0, 0), QRect(2, 2, 0, 0)}, QRect(1, 1, 1, 0)},
    };
    m_display->setSize(cases[0].size);
    ASSERT_TRUE(m_display->start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width());
        m_display->setSize(c.size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_display->areaRects() == c.areas; }, 10000))
            << m_display->areaRects().size();
        locked([&] {
            EXPECT_EQ(QSize(2, 2), m_display->gridSize());
            EXPECT_EQ(c.spanning, m_display->cellRect(QRect(0, 0, 2, 1)));
            EXPECT_EQ(QRect(), m_display->cellRect(QRect()));
        });
    }
    // Edges belong to the cell; the gaps to none.
    m_display->setSize(QSize(641, 481));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_display->areaRects() == cases[0].areas; }, 10000));
    EXPECT_EQ(0, m_display->indexAt(QPoint(1, 1)));
    EXPECT_EQ(0, m_display->indexAt(QPoint(319, 239)));
    EXPECT_EQ(-1, m_display->indexAt(QPoint(320, 100)));
    EXPECT_EQ(3, m_display->indexAt(QPoint(639, 479)));
    EXPECT_EQ(-1, m_display->indexAt(QPoint(0, 0)));
    // The empty areas have no channel.
    EXPECT_EQ(4, m_display->itemCount());
    EXPECT_EQ((QList<int>{0, 1, 2, 3}), m_display->visibleItems());
    EXPECT_TRUE(m_display->videoItems().isEmpty());
    EXPECT_EQ(-1, m_display->itemStreamCount(0));
    EXPECT_EQ(QRect(), m_display->itemRect(4));
    EXPECT_EQ(QRect(), m_display->itemGridRect(-1));
    EXPECT_EQ(0.0, m_display->itemOpacity(4));
}

TEST_F(VideoDisplay, DrivesItsLayersInStackOrderAndOffersEventsTopDown)
{
    makeDisplay();
    EXPECT_FALSE(m_display->addLayer(nullptr));
    EXPECT_EQ(2, m_display->layerCount());
    EXPECT_EQ(nullptr, m_display->layer(-1));
    EXPECT_EQ(nullptr, m_display->layer(2));
    EXPECT_EQ(bottom, m_display->layer(0));
    for (const char* name : {"QVideoDisplay", "QVideoChannelHelperObserver", "VideoDisplayInterfaceEx",
                             "com.ordex.Kov.VideoDisplayInterfaceEx/1.0"})
        EXPECT_NE(nullptr, m_display->qt_metacast(name)) << name;
    EXPECT_EQ(static_cast<VideoDisplayInterfaceEx*>(m_display.get()),
              qobject_cast<VideoDisplayInterfaceEx*>(m_display.get()));

    // Before the start no layer hears of anything.
    QEvent press(QEvent::MouseButtonPress);
    EXPECT_FALSE(m_display->event(&press));
    EXPECT_TRUE(m_display->contextActions(QPoint(5, 5), 0).isEmpty());
    EXPECT_TRUE(m_calls.isEmpty());

    m_display->setSize(QSize(641, 481));
    ASSERT_TRUE(m_display->start());
    EXPECT_TRUE(m_display->start());   // ignored while started
    ASSERT_TRUE(QTest::qWaitFor([&] { return locked([&] { return top->paints >= 2; }); }, 10000));
    const QStringList started = locked([&] { return m_calls; });
    EXPECT_EQ((QStringList{"bottom:initialize", "top:initialize", "bottom:rebuild", "top:rebuild",
                           "bottom:geometryChanged", "top:geometryChanged"}),
              started);

    // The top layer consumes the event: the bottom one never sees it.
    locked([&] { m_calls.clear(); });
    EXPECT_TRUE(m_display->event(&press));
    EXPECT_EQ(QStringList{"top:event"}, m_calls);
    const QList<QAction*> actions = m_display->contextActions(QPoint(5, 5), 3);
    ASSERT_EQ(2, actions.size());
    EXPECT_EQ(QStringLiteral("bottom/3"), actions[0]->text());
    EXPECT_EQ(QStringLiteral("top/3"), actions[1]->text());
    qDeleteAll(actions);

    m_calls.clear();
    m_display.reset();
    EXPECT_EQ((QStringList{"bottom:clear", "top:clear"}), m_calls);
}

TEST_F(VideoDisplay, RebuiltItemsFadeInOverThirtyTicksAndChangesBeforeATickRebuildOnce)
{
    makeDisplay();
    // Drawn at every tick.
    top->keepsDrawing = true;
    m_display->setSize(QSize(641, 481));
    ASSERT_TRUE(m_display->start());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return locked([&] { return !top->clocks.isEmpty() && top->clocks.last() > 30; }); }, 5000));
    locked([&] {
        // The first paint follows the rebuild at clock 0.
        EXPECT_EQ(0, top->clocks.first());
        EXPECT_DOUBLE_EQ(0.4, top->opacities.first());
        // Whole from the thirtieth tick on, not before. A stalled tick jumps
        // the clock over those it missed, so each paint is held to its own
        // clock rather than a paint of clock 30 being looked for.
        for (int i = 0; i < top->clocks.size(); ++i) {
            if (top->clocks.at(i) >= 30)
                EXPECT_NEAR(1.0, top->opacities.at(i), 1e-9) << "at clock " << top->clocks.at(i);
            else
                EXPECT_LT(top->opacities.at(i), 1.0) << "at clock " << top->clocks.at(i);
        }
        EXPECT_EQ(1, top->rebuilds);
    });

    // Two stream changes of one area while the tick waits for the mutex.
    {
        QMutexLocker lock(m_display->mutex());
        m_layout->setStream(1, 1);
        m_layout->setStream(1, 2);
        top->opacities.clear();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return locked([&] { return top->rebuilds == 2; }); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return locked([&] { return top->opacities.size() >= 3; }); }, 10000));
    locked([&] {
        EXPECT_EQ(2, top->rebuilds);
        EXPECT_DOUBLE_EQ(0.4, top->opacities.first());
    });
}

TEST_F(VideoDisplay, AStalledTickIsNotRepeatedButTheClockKeepsWallClockSpeed)
{
    makeDisplay();
    // Drawn at every tick.
    top->keepsDrawing = true;
    m_display->setSize(QSize(100, 100));
    ASSERT_TRUE(m_display->start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return locked([&] { return top->paints >= 3; }); }, 10000));
    int paintsBefore = 0;
    QElapsedTimer spell;
    {
        // The display thread waits for the mutex for about twelve intervals.
        QMutexLocker lock(m_display->mutex());
        spell.start();
        paintsBefore = top->paints;
        QThread::msleep(200);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return locked([&] { return top->paints >= paintsBefore + 3; }); }, 10000));
    locked([&] {
        // One paint jumps the clock over the missed ticks; none is run late.
        qint64 largestStep = 0;
        for (int i = paintsBefore; i < top->clocks.size(); ++i)
            largestStep = qMax(largestStep, top->clocks.at(i) - top->clocks.at(i - 1));
        EXPECT_GE(largestStep, 8);
        // The clock moves by the ticks of the time that passed (read under
        // the mutex, so no paint comes after it), never by more; a loaded
        // machine may take longer than the two seconds allowed for here.
        const qint64 passed = qMax<qint64>(spell.elapsed(), 200 + 2000);
        EXPECT_LE(top->clocks.last() - top->clocks.at(paintsBefore - 1), passed / 17 + 2);
        EXPECT_LT(top->paints, int(m_display->tickCount()));
    });
}

TEST_F(VideoDisplay, TakesTheRootsInputContextAndFollowsItsChanges)
{
    QInputDeviceContext input;
    input.setContext(InputContextZoom);
    m_kov.parts.input = &input;
    m_kov.parts.inputDeviceContext = &input;
    makeDisplay();
    EXPECT_EQ(InputContextZoom, m_display->inputContext());
    input.setContext(InputContextPtz);
    EXPECT_EQ(InputContextPtz, m_display->inputContext());
    m_display.reset();
    m_kov.parts.input = nullptr;
    m_kov.parts.inputDeviceContext = nullptr;
}

TEST_F(VideoDisplay, LetGoDuringALayersOwnEventLoopItStopsAtOnceAndGoesWhenTheWalkReturns)
{
    makeDisplay();
    NestedLoopLayer::Record record;
    ASSERT_TRUE(m_display->addLayer(new NestedLoopLayer(m_display.get(), &record)));
    m_display->setSize(QSize(641, 481));
    ASSERT_TRUE(m_display->start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return locked([&] { return top->paints >= 2; }); }, 10000));
    locked([&] { m_calls.clear(); });

    // The owner lets the display go from a call queued meanwhile, as a
    // layout switch does.
    QPointer<QVideoDisplay> display(m_display.release());
    QStringList callsAtTheLetGo;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            display->dispose();
            callsAtTheLetGo = m_calls;
        },
        Qt::QueuedConnection);
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(display->event(&press));
    // Stopped at the let-go: the layers were cleared in the display thread.
    EXPECT_EQ((QStringList{"bottom:clear", "top:clear"}), callsAtTheLetGo);
    EXPECT_TRUE(record.displayOutlivedTheLoop);
    EXPECT_EQ(4, record.itemsAfterTheLoop);
    // The walk ended with the layer that ran the loop; the display went
    // when it returned.
    EXPECT_FALSE(m_calls.contains(QStringLiteral("top:event")));
    EXPECT_TRUE(display.isNull());
}

TEST_F(VideoDisplay, ALayoutChangeLandingWhileTheDisplayRebuildsIsShownAfterIt)
{
    makeDisplay();
    // The second rebuild, the first after the start, is held after it read
    // the layout.
    auto* holding = new HoldingLayer(2);
    ASSERT_TRUE(m_display->addLayer(holding));
    m_display->setSize(QSize(641, 481));
    ASSERT_TRUE(m_display->start());
    m_layout->setView(1, QStringLiteral("first"));
    const bool entered = holding->entered.tryAcquire(1, 5000);
    if (entered)
        m_layout->setView(2, QStringLiteral("second"));
    holding->leave.release();
    ASSERT_TRUE(entered);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return locked([&] { return m_display->itemView(2) == QLatin1String("second"); }); }, 3000));
    locked([&] { EXPECT_EQ(QStringLiteral("first"), m_display->itemView(1)); });
}

TEST_F(VideoDisplay, AStoredListLongerThanTheGridMakesNoItemsBeyondItsCells)
{
    OverlongLayout layout(100000);
    makeDisplay(&layout);
    m_display->setSize(QSize(641, 481));
    ASSERT_TRUE(m_display->start());
    const QList<QRect> cells{QRect(1, 1, 319, 239), QRect(321, 1, 319, 239), QRect(1, 241, 319, 239),
                             QRect(321, 241, 319, 239)};
    ASSERT_TRUE(QTest::qWaitFor([&] { return locked([&] { return top->paints >= 2; }); }, 5000));
    EXPECT_EQ(cells, m_display->areaRects());
    locked([&] {
        EXPECT_EQ(4, m_display->itemCount());
        EXPECT_EQ((QList<int>{0, 1, 2, 3}), m_display->visibleItems());
        EXPECT_EQ(QRect(), m_display->itemRect(4));
    });
}

TEST_F(VideoDisplay, TicksKeepTheirPaceWhenTheWallClockIsSetBackOrForward)
{
    makeDisplay();
    // Drawn at every tick.
    top->keepsDrawing = true;
    m_display->setSize(QSize(100, 100));
    ASSERT_TRUE(m_display->start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return locked([&] { return top->paints >= 3; }); }, 10000));
    const struct
    {
        const char* name;
        qint64 step;
    } cases[] = {
        {"set forward by a day", 24LL * 3600 * 1000},
        {"set back by an hour", -3600LL * 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int paintsBefore = 0;
        qint64 clockBefore = 0;
        locked([&] {
            paintsBefore = top->paints;
            clockBefore = *m_display->animationClock();
        });
        QElapsedTimer elapsed;
        elapsed.start();
        WallClockShift step(c.step);
        // The grid goes on being drawn...
        EXPECT_TRUE(QTest::qWaitFor([&] { return locked([&] { return top->paints >= paintsBefore + 10; }); }, 5000));
        // ...and its animations keep their speed: the clock moves by the
        // ticks of the time that passed, not of the step.
        // Read under the mutex, so that no tick comes between the time and
        // the clock.
        locked([&] {
            const qint64 due = elapsed.elapsed() / 17 + 3;
            EXPECT_LE(*m_display->animationClock() - clockBefore, due);
        });
    }
}


TEST_F(VideoDisplay, AStillPictureIsDrawnOnceAndEachChangeDrawsItOnceMoreWhileTheTicksGoOn)
{
    auto* renderer = new FrameLogRenderer;
    makeDisplay(nullptr, renderer);
    m_display->setSize(QSize(641, 481));
    ASSERT_TRUE(m_display->start());
    // The items fade in over thirty ticks; then nothing changes.
    ASSERT_TRUE(waitIdle());
    qint64 drawnBefore = 0;
    int paintsBefore = 0;
    qint64 clockBefore = 0;
    locked([&] {
        drawnBefore = m_display->drawnFrames();
        paintsBefore = top->paints;
        clockBefore = *m_display->animationClock();
        renderer->calls.clear();
    });
    ASSERT_TRUE(waitTicks(20));
    locked([&] {
        EXPECT_EQ(drawnBefore, m_display->drawnFrames());
        EXPECT_EQ(paintsBefore, top->paints);
        // The clock of the animations goes on meanwhile.
        EXPECT_GE(*m_display->animationClock(), clockBefore + 20);
        // Nothing drawn, nothing shown: the screen keeps the last picture.
        EXPECT_TRUE(renderer->calls.isEmpty()) << qPrintable(renderer->calls.join(' '));
    });

    QMouseEvent press(QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QInputDeviceContext input;
    const struct
    {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"a new picture", [&] { m_display->onChannelFrame(nullptr, 0, 1); }},
        {"an input event", [&] { m_display->event(&press); }},
        {"a new size", [&] { m_display->setSize(QSize(643, 483)); }},
        {"an expose", [&] { m_display->redraw(); }},
        {"a login", [&] { m_display->onAdminMode(true); }},
        {"another input mode", [&] { m_display->onInputContextChanged(InputContextPtz); }},
        {"a request through the clock", [&] { QVideoRedraw::requestFor(m_display->animationClock()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        locked([&] { renderer->calls.clear(); });
        const qint64 before = drawn();
        c.change();
        ASSERT_TRUE(QTest::qWaitFor([&] { return drawn() > before; }, 10000));
        ASSERT_TRUE(waitTicks(12));
        locked([&] {
            EXPECT_EQ(before + 1, m_display->drawnFrames());
            // Drawn whole, and shown once, at the tick after.
            EXPECT_EQ((QStringList{"clear", "present"}), renderer->calls);
        });
    }
}

TEST_F(VideoDisplay, AnAnimationKeepsItDrawingUntilItsLastTickALayerPaintingByTimeForAsLongAsItDoes)
{
    makeDisplay();
    m_display->setSize(QSize(641, 481));
    ASSERT_TRUE(m_display->start());
    ASSERT_TRUE(waitIdle());

    QVideoValueAnimator animation(m_display->animationClock());
    qint64 end = 0;
    int paintsBefore = 0;
    locked([&] {
        animation.setSpeed(0.05);
        end = *m_display->animationClock() + animation.animateTo(1.0);
        paintsBefore = top->paints;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return locked([&] { return *m_display->animationClock() > end + 12; }); },
                                5000));
    locked([&] {
        const QList<qint64> clocks = top->clocks.mid(paintsBefore);
        ASSERT_FALSE(clocks.isEmpty());
        // Drawn through to the tick that shows the end value, and no more.
        EXPECT_GE(clocks.last(), end);
        if (clocks.size() >= 2)
            EXPECT_LT(clocks.at(clocks.size() - 2), end);
        // Twenty ticks; a stalled tick jumps the clock over those it missed.
        EXPECT_GE(clocks.size(), 3);
    });

    // A layer that paints by time keeps the display drawing at every tick.
    locked([&] {
        top->keepsDrawing = true;
        paintsBefore = top->paints;
    });
    m_display->redraw();
    EXPECT_TRUE(QTest::qWaitFor([&] { return locked([&] { return top->paints >= paintsBefore + 20; }); }, 5000));
    locked([&] { top->keepsDrawing = false; });
    EXPECT_TRUE(waitIdle());
}
