// The grid view as a window shows it: layouts of the real layout manager,
// the window state it follows, the real display factory's GL renderer and
// layers, and for live pictures the real core connected to the simulated
// recording server over loopback.
#include "IfApp.h"
#include "IfConnectionManager.h"
#include "IfObjectManager.h"
#include "IfVideoChannel.h"
#include "KovRegistrations.h"
#include "LayoutFixture.h"
#include "QAdminManager.h"
#include "QContextData.h"
#include "QCurrentItem.h"
#include "QGridLayoutSettings.h"
#include "QGridLayoutToolBar.h"
#include "QGridLayoutView.h"
#include "QGridLayoutViewProxy.h"
#include "QKovTaskScheduler.h"
#include "QLogView.h"
#include "QVideoDisplay.h"
#include "QVideoDisplayFactory.h"
#include "QVideoLayerBackground.h"
#include "QVideoLayerCamera.h"
#include "QVideoLayerFactoryDefault.h"
#include "QVideoLayerText.h"
#include "QVideoRendererGlFactory.h"
#include "QViewManager.h"
#include "QWindowManager.h"
#include "QWindowState.h"
#include "TestReadbackFactory.h"
#include "TestReadbackLayer.h"
#include "SimCameraColour.h"
#include "TestSimCore.h"
#include "TestVideoLayer.h"
#include "TestPixels.h"
#include "VideoDisplayInterfaceEx.h"
#include "TestWait.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMutexLocker>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

const QSize kGridLayoutViewSize(641, 481);
const QRect kCells[] = {QRect(1, 1, 319, 239), QRect(321, 1, 319, 239), QRect(1, 241, 319, 239),
                        QRect(321, 241, 319, 239)};
const char* const kWindow = "w1";

QString camera(int i)
{
    return QStringLiteral("video.live.0.ovra.001.%1").arg(i);
}

// The grid view with its displays from the test's factory instead of the
// root's.
class TestGridView : public QGridLayoutView
{
public:
    TestGridView(KovInterface* kov, VideoDisplayFactoryInterface* factory)
        : QGridLayoutView(kov, QStringLiteral("layout"), nullptr, nullptr, {{QStringLiteral("window"), kWindow}},
                          nullptr),
          m_factory(factory)
    {
        setFixedSize(kGridLayoutViewSize);
    }

protected:
    VideoDisplayFactoryInterface* displayFactory() override { return m_factory; }

private:
    VideoDisplayFactoryInterface* m_factory;
};

// What the drag layers of a test saw; owned by the test, so that it outlives
// the layers.
struct DragRecord
{
    std::function<bool()> dropWhen;
    int drags = 0;
    bool displayOutlivedTheDrag = false;
    int itemsAfterTheDrag = -1;
    int pressesBelow = 0;
};

// Stands for a layer whose press starts a drag: like QDrag::exec, it runs an
// event loop of its own until the drop, then goes on with its display.
class DragLayer : public TestVideoLayer
{
public:
    DragLayer(DragRecord* record, VideoDisplayInterfaceEx* display)
        : m_record(record), m_display(dynamic_cast<QVideoDisplay*>(display))
    {
    }

    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        // Only what the stack holds is read after the drag: the layer is
        // the display's, and may be gone with it.
        DragRecord* record = m_record;
        const QPointer<QVideoDisplay> display = m_display;
        ++record->drags;
        QEventLoop drag;
        QTimer poll;
        QElapsedTimer waited;
        waited.start();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (record->dropWhen() || waited.elapsed() > 5000)
                drag.quit();
        });
        poll.start(10);
        drag.exec();
        record->displayOutlivedTheDrag = !display.isNull();
        if (display) {
            QMutexLocker lock(display->mutex());
            record->itemsAfterTheDrag = display->itemCount();
        }
        // Not taken: whatever lies below would see the press next.
        return false;
    }

private:
    DragRecord* m_record;
    QPointer<QVideoDisplay> m_display;
};

// Notes the presses that reach it.
class PressNoteLayer : public TestVideoLayer
{
public:
    PressNoteLayer(DragRecord* record, VideoDisplayInterfaceEx*) : m_record(record) {}
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++m_record->pressesBelow;
        return false;
    }

private:
    DragRecord* m_record;
};

template <class Layer>
class DragRecordFactory : public VideoLayerFactoryInterface
{
public:
    explicit DragRecordFactory(DragRecord* record) : m_record(record) {}
    VideoLayerInterface* create(KovInterface*, QWidget*, VideoDisplayInterfaceEx* display) override
    {
        return new Layer(m_record, display);
    }

private:
    DragRecord* m_record;
};

// Clicks the button of the question box once it shows.
void answerQuestion(QMessageBox::StandardButton answer)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->deleteLater();
        timer->stop();
        box->button(answer)->click();
    });
    timer->start(20);
}

class GridLayoutViewGl : public LayoutFixture
{
protected:
    void SetUp() override
    {
        LayoutFixture::SetUp();
        m_views.init();
        m_kov.parts.views = &m_views;
        registerViews(&m_kov);
        m_kov.parts.guiThread = &m_gui;
        m_kov.parts.windows = &m_windows;
        m_kov.parts.windowManager = &m_windows;
        m_kov.parts.admin = &m_admin;
        m_kov.parts.adminManager = &m_admin;
        m_kov.parts.current = &m_current;
        m_kov.parts.currentItem = &m_current;
    }

    void TearDown() override
    {
        m_view.reset();
        LayoutFixture::TearDown();
    }

    void startFactory(const char* caps)
    {
        qputenv("KOV_GL_CAPS", caps);
        m_factory.addRenderer(new QVideoRendererGlFactory);
        qunsetenv("KOV_GL_CAPS");
        m_factory.addLayerFactory(10, new QVideoLayerFactoryDefault<QVideoLayerBackground>);
        m_factory.addLayerFactory(20, new QVideoLayerFactoryDefault<QVideoLayerCamera>);
        m_readbacks = new TestReadbackFactory(kGridLayoutViewSize);
        m_factory.addLayerFactory(1000, m_readbacks);
    }

    // The window shows the view, and the view a display of four areas.
    void showView(const QString& windowView)
    {
        m_windows.windowState(kWindow)->setView(windowView);
        m_view = std::make_unique<TestGridView>(&m_kov, &m_factory);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_view->areaRects().size() == 4; }, 10000));
    }

    // Grabs the display's pictures until one satisfies `shows`.
    template <class F>
    bool grabUntil(QImage& image, F shows, int timeout)
    {
        VideoDisplayInterfaceEx* display = m_view->display();
        TestReadbackLayer* readback = m_readbacks->latest;
        return display && readback && readback->grabUntil(display, image, shows, timeout);
    }

    // Sends a drag entry and a drop of the text at the point; whether each
    // was taken.
    std::pair<bool, bool> dragAndDrop(const QString& text, const QPoint& at)
    {
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_view.get(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QApplication::sendEvent(m_view.get(), &drop);
        return {enter.isAccepted(), drop.isAccepted()};
    }

    void mouseMoveTo(const QPoint& pos)
    {
        QMouseEvent move(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_view.get(), &move);
    }

    QViewManager m_views;
    QKovTaskScheduler m_gui;
    QWindowManager m_windows{&m_kov, nullptr};
    QAdminManager m_admin;
    QCurrentItem m_current{&m_kov};
    QVideoDisplayFactory m_factory;
    TestReadbackFactory* m_readbacks = nullptr;
    std::unique_ptr<TestGridView> m_view;
};

class LiveGridView : public GridLayoutViewGl, public ::testing::WithParamInterface<const char*>
{
};

} // namespace

TEST_P(LiveGridView, FourCamerasFillTheirCellsTheMarkersMoveAndAClickChoosesTheCamera)
{
    TestSimCore live(TestSimCore::fourMixedCameras(), path());
    TestCoreApp& core = live.core();
    ASSERT_NE(nullptr, core.app()) << qPrintable(core.error());
    ASSERT_TRUE(core.app()->connectionManager()->connect("site", "op", "pw"));
    m_kov.parts.app = core.app();
    startManager();
    const QString id = m_manager->addLayout("u1", "layout.grid2x2c4", "Hall", 0, "");
    QGridLayoutSettings* layout = m_manager->layout(id);
    for (int i = 0; i < 4; ++i)
        layout->setView(i, camera(i));
    startFactory(GetParam());
    showView(id);
    EXPECT_EQ(QList<QRect>(std::begin(kCells), std::end(kCells)), m_view->areaRects());

    const auto centresShowTheirCameras = [](const QImage& image) {
        for (int i = 0; i < 4; ++i)
            if (!pixelNear(image, kCells[i].center() + QPoint(0, 40),
                           studioRgb(ovrasim::OvraSimPicture::background(i)), 8))
                return false;
        return true;
    };
    QImage first;
    ASSERT_TRUE(grabUntil(first, centresShowTheirCameras, 20000));
    const QColor gap = m_view->palette().color(m_view->backgroundRole());
    for (const QPoint& p : {QPoint(0, 0), QPoint(320, 100), QPoint(100, 240), QPoint(640, 480)})
        EXPECT_TRUE(pixelNear(first, p, gap, 2)) << p.x() << "," << p.y();
    const auto bandOf = [](const QImage& image, int cell) {
        return image.copy(kCells[cell].x(), kCells[cell].y(), kCells[cell].width(), 40);
    };
    QImage second;
    ASSERT_TRUE(grabUntil(
        second,
        [&](const QImage& image) {
            for (int i = 0; i < 4; ++i)
                if (bandOf(first, i) == bandOf(image, i))
                    return false;
            return true;
        },
        5000));
    saveTestImageOnFailure(first, "first");
    saveTestImageOnFailure(second, "second");

    // A click passes through the display's layers: the cell's camera
    // becomes the current video channel.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, kCells[3].center());
    EXPECT_EQ(camera(3), m_current.videoChannel());

    m_view.reset();
    core.app()->connectionManager()->disconnect();
}

INSTANTIATE_TEST_SUITE_P(Caps, LiveGridView, ::testing::Values("", "noshader"));

TEST_F(GridLayoutViewGl, DoubleClickShowsTheCameraAloneAndBackDropsSwitchOrFillAreas)
{
    startManager();
    const QString hall = m_manager->addLayout("u1", "layout.grid2x2c4", "Hall", 0, "");
    const QString yard = m_manager->addLayout("u2", "layout.grid2x2c4", "Yard", 0, "");
    m_manager->layout(hall)->setView(2, camera(2));
    startFactory("");
    showView(hall);
    QWindowState* window = m_windows.windowState(kWindow);

    // A double-click on an empty area does nothing; on a camera it shows the
    // camera alone, and there a second one goes back.
    QTest::mouseDClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, kCells[0].center());
    EXPECT_EQ(hall, window->view());
    QTest::mouseDClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, kCells[2].center());
    EXPECT_EQ(camera(2), window->view());
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_view->areaRects().size() == 1; }, 10000));
    EXPECT_EQ(camera(2), m_view->currentView());
    QTest::mouseDClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(320, 240));
    EXPECT_EQ(hall, window->view());
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_view->areaRects().size() == 4; }, 10000));
    EXPECT_EQ(hall, m_view->gridLayoutSettings()->id());

    // Drops: a layout id switches the window for anyone; a camera id fills
    // the area under it, for the administrator only.
    const QPoint onArea3 = kCells[3].center();
    EXPECT_EQ(std::make_pair(false, false), dragAndDrop(camera(1), onArea3));
    EXPECT_TRUE(m_manager->layout(hall)->view(3).isEmpty());
    ASSERT_TRUE(m_admin.logIn(QString()));
    EXPECT_EQ(std::make_pair(true, true), dragAndDrop(camera(1), onArea3));
    EXPECT_EQ(camera(1), m_manager->layout(hall)->view(3));
    // Unknown view types are refused even so.
    EXPECT_EQ(std::make_pair(false, false), dragAndDrop(QStringLiteral("NoSuchView"), onArea3));
    m_admin.logOut();
    EXPECT_EQ(std::make_pair(true, true), dragAndDrop(yard, kCells[0].center()));
    EXPECT_EQ(yard, window->view());
    ASSERT_EQ_SOON(yard, m_view->gridLayoutSettings()->id(), 5000);
}

TEST_F(GridLayoutViewGl, AGroupCyclesFromItsFirstLayoutEachForItsTimeAtLeastASecond)
{
    startManager();
    const QString hall = m_manager->addLayout("h", "layout.grid2x2c4", "Hall", 0, "");
    const QString group = m_manager->addGroup("g", "Tour", "");
    const QString a = m_manager->addLayout("a", "layout.grid2x2c4", "A", 1, group);
    const QString b = m_manager->addLayout("b", "layout.grid2x2c4", "B", 0, group);
    const QString c = m_manager->addLayout("c", "layout.grid2x2c4", "C", 2, group);
    const QString empty = m_manager->addGroup("e", "Nothing", "");
    startFactory("");
    showView(hall);
    QWindowState* window = m_windows.windowState(kWindow);

    // An empty group, and any group in edit mode, keeps the layout shown.
    window->setView(empty);
    ASSERT_EQ_SOON(empty, m_view->currentView(), 5000);
    EXPECT_EQ(hall, m_view->gridLayoutSettings()->id());
    EXPECT_FALSE(m_view->isCycling());
    ASSERT_TRUE(m_admin.logIn(QString()));
    window->setView(group);
    ASSERT_EQ_SOON(group, m_view->currentView(), 5000);
    EXPECT_EQ(hall, m_view->gridLayoutSettings()->id());
    EXPECT_FALSE(m_view->isCycling());
    m_admin.logOut();
    window->setView(hall);
    ASSERT_EQ_SOON(hall, m_view->currentView(), 5000);

    // A, B, C and A again, each for its own time and at least a second.
    // Each layout is noted with its time at the first event the GUI thread
    // handles after the switch, not when a poll happens to look (a poll
    // behind a slow paint would see one switch late and the next one early).
    struct LayoutWatch final : QObject
    {
        std::function<void()> onEvent;
        bool eventFilter(QObject*, QEvent*) override
        {
            onEvent();
            return false;
        }
    } watch;
    QElapsedTimer clock;
    clock.start();
    QStringList shown{hall};
    QList<qint64> shownAt{0};
    watch.onEvent = [&] {
        const QString id = m_view->gridLayoutSettings() ? m_view->gridLayoutSettings()->id() : QString();
        if (!id.isEmpty() && id != shown.last()) {
            shown << id;
            shownAt << clock.elapsed();
        }
    };
    qApp->installEventFilter(&watch);
    window->setView(group);
    ASSERT_EQ_SOON(group, m_view->currentView(), 5000);
    EXPECT_EQ(a, m_view->gridLayoutSettings()->id());
    EXPECT_TRUE(m_view->isCycling());
    ASSERT_SOON(shown.size() >= 5, 10000) << qPrintable(shown.join(','));
    qApp->removeEventFilter(&watch);
    ASSERT_EQ(QStringList({hall, a, b, c, a}), shown.mid(0, 5));
    // Noted at the next event, each switch may show up a few milliseconds late.
    EXPECT_GE(shownAt[2] - shownAt[1], 1000 - 30);
    EXPECT_GE(shownAt[3] - shownAt[2], 1000 - 30);
    EXPECT_GE(shownAt[4] - shownAt[3], 2000 - 30);
    // The display follows each layout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_view->display() && m_view->display()->layoutSettings() ==
                                                                         m_manager->layout(a); },
                                10000));

    // While cycling the pointer near the top-left corner brings up the
    // previous and next buttons; elsewhere they go.
    mouseMoveTo(QPoint(40, 30));
    EXPECT_TRUE(m_view->previousButton()->isVisible());
    EXPECT_TRUE(m_view->nextButton()->isVisible());
    mouseMoveTo(QPoint(40, 50));
    EXPECT_FALSE(m_view->previousButton()->isVisible());
    EXPECT_FALSE(m_view->nextButton()->isVisible());
    // The buttons step through the list by hand.
    m_view->nextLayout();
    EXPECT_EQ(b, m_view->gridLayoutSettings()->id());
    m_view->previousLayout();
    m_view->previousLayout();
    EXPECT_EQ(c, m_view->gridLayoutSettings()->id());
}

TEST_F(GridLayoutViewGl, QueuedCallsAndDeferredDeletesOfTheViewReachTheViewNotALayerOfItsDisplay)
{
    // A layer that is an object of its own (as the text layer is) sits on
    // the display: the view's own events must never be handed to it.
    startManager();
    const QString hall = m_manager->addLayout("h", "layout.grid2x2c4", "Hall", 0, "");
    const QString yard = m_manager->addLayout("y", "layout.grid2x2c4", "Yard", 0, "");
    startFactory("");
    m_factory.addLayerFactory(30, new QVideoLayerFactoryDefault<QVideoLayerText>);
    showView(hall);
    ASSERT_NE(nullptr, m_view->display());

    // The window's view change reaches the view by a queued call.
    m_windows.windowState(kWindow)->setView(yard);
    ASSERT_EQ_SOON(yard, m_view->gridLayoutSettings()->id(), 5000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_view->areaRects().size() == 4; }, 10000));

    QPointer<QGridLayoutView> view(m_view.release());
    view->deleteLater();
    ASSERT_SOON(view.isNull(), 5000);
}

TEST_F(GridLayoutViewGl, ALayoutSwitchDuringADragLeavesTheOldDisplayToTheDragUntilItReturns)
{
    startManager();
    const QString hall = m_manager->addLayout("h", "layout.grid2x2c4", "Hall", 0, "");
    const QString yard = m_manager->addLayout("y", "layout.grid3x3c9", "Yard", 0, "");
    startFactory("");
    DragRecord record;
    m_factory.addLayerFactory(500, new DragRecordFactory<DragLayer>(&record));
    m_factory.addLayerFactory(400, new DragRecordFactory<PressNoteLayer>(&record));
    showView(hall);
    QPointer<QVideoDisplay> old(dynamic_cast<QVideoDisplay*>(m_view->display()));
    ASSERT_FALSE(old.isNull());

    // A scheduler's "show layout" reaches the view while the drag runs; the
    // drop comes once the view follows it.
    m_windows.windowState(kWindow)->setView(yard);
    record.dropWhen = [&] { return m_view->currentView() == yard; };
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, kCells[0].center());
    EXPECT_EQ(1, record.drags);
    EXPECT_EQ(yard, m_view->currentView());
    EXPECT_TRUE(record.displayOutlivedTheDrag);
    EXPECT_EQ(4, record.itemsAfterTheDrag);
    // The old display's walk ends with the drag: its lower layers never see
    // the press.
    EXPECT_EQ(0, record.pressesBelow);
    EXPECT_TRUE(old.isNull());
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, kCells[0].center());

    // The new display runs the new layout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_view->areaRects().size() == 9; }, 10000));
    ASSERT_NE(nullptr, m_view->display());
    EXPECT_EQ(yard, m_view->display()->layoutSettings()->id());
}

TEST_F(GridLayoutViewGl, AnEmbeddedViewFillsItsAreaAndItsDeleteButtonEmptiesItAfterTheQuestion)
{
    startManager();
    const QString hall = m_manager->addLayout("u1", "layout.grid2x2c4", "Hall", 0, "");
    QGridLayoutSettings* layout = m_manager->layout(hall);
    layout->setView(1, QStringLiteral("LogView"));
    layout->setView(2, QStringLiteral("NoSuchView"));
    startFactory("");
    showView(hall);

    ASSERT_TRUE(QTest::qWaitFor([this] { return m_view->proxy(1) != nullptr; }, 10000));
    QGridLayoutViewProxy* proxy = m_view->proxy(1);
    EXPECT_NE(nullptr, qobject_cast<QLogView*>(proxy->widget()));
    EXPECT_EQ(kCells[1], proxy->geometry());
    EXPECT_EQ(kCells[1].size(), proxy->widget()->size());
    // A view the manager cannot make leaves its area empty; cameras and
    // empty areas have none.
    EXPECT_EQ(nullptr, m_view->proxy(0));
    EXPECT_EQ(nullptr, m_view->proxy(2));
    EXPECT_FALSE(proxy->deleteButton()->isVisible());

    // In edit mode the button shows in the top-right corner.
    ASSERT_TRUE(m_admin.logIn(QString()));
    ASSERT_TRUE(m_view->isEditMode());
    EXPECT_TRUE(proxy->deleteButton()->isVisible());
    EXPECT_EQ(QRect(319 - 24, 0, 24, 24), proxy->deleteButton()->geometry());

    // Cancel changes nothing; OK empties the area and the proxy goes.
    answerQuestion(QMessageBox::Cancel);
    proxy->deleteButton()->click();
    QTest::qWait(300);
    EXPECT_EQ(QStringLiteral("LogView"), layout->view(1));
    EXPECT_EQ(proxy, m_view->proxy(1));
    answerQuestion(QMessageBox::Ok);
    proxy->deleteButton()->click();
    ASSERT_SOON(layout->view(1).isEmpty(), 5000);
    ASSERT_EQ_SOON(static_cast<QGridLayoutViewProxy*>(nullptr), m_view->proxy(1), 5000);
}

TEST_F(GridLayoutViewGl, TheRootsTypesMakeGridViewsAnEmptyWindowShowsTheEmptyLayoutHidingDropsTheDisplay)
{
    startManager();
    startFactory("");
    m_view = std::make_unique<TestGridView>(&m_kov, &m_factory);
    EXPECT_EQ(QStringLiteral("empty"), m_view->currentView());
    EXPECT_EQ(QStringLiteral("empty"), m_view->gridLayoutSettings()->id());
    m_view->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_view->areaRects().size() == 1; }, 10000));
    // The root's registrations make grid views for layouts, layout groups
    // and the main views' grid.
    for (const char* name : {"layout.u1", "layoutGroup.u2", "WindowMainView"}) {
        std::unique_ptr<QWidget> grid(m_views.createView(nullptr, name, nullptr, nullptr, {}));
        EXPECT_NE(nullptr, qobject_cast<QGridLayoutView*>(grid.get())) << name;
    }
    m_view->hide();
    EXPECT_EQ(nullptr, m_view->display());
    m_view->show();
    ASSERT_SOON(m_view->display() != nullptr, 5000);
}

namespace {

// Answers the grid's context menu once it pops up: notes its entries, hands
// the top menu to `act`, then closes it.
class ContextMenuAnswer
{
public:
    explicit ContextMenuAnswer(std::function<void(QMenu*)> act) : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            m_timer.stop();
            ++seen;
            for (QAction* action : menu->actions())
                entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
            m_act(menu);
            menu->close();
        });
        m_timer.start(20);
    }

    int seen = 0;
    QStringList entries;

private:
    std::function<void(QMenu*)> m_act;
    QTimer m_timer;
};

void openContextMenu(QWidget* view, const QPoint& at)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
    QApplication::sendEvent(view, &event);
}

QAction* entryOf(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

TEST_F(GridLayoutViewGl, TheAdministratorsCellMenuEndsWithTheCellsPropertiesAndKeepsTheChoice)
{
    startManager();
    const QString hall = m_manager->addLayout("u1", "layout.grid2x2c4", "Hall", 0, "");
    QGridLayoutSettings* layout = m_manager->layout(hall);
    layout->setView(0, camera(0));
    startFactory("");
    showView(hall);
    const QPoint onCamera = kCells[0].center();

    // Others with no window open get no menu at all: nothing to offer.
    {
        ContextMenuAnswer answer([](QMenu*) {});
        openContextMenu(m_view.get(), onCamera);
        QTest::qWait(100);
        EXPECT_EQ(0, answer.seen);
    }
    // With a window open they see its entries, but not the properties.
    QObject monitor;
    ASSERT_TRUE(m_windows.addWindow(QStringLiteral("m1"), QVariantHash(), &monitor));
    {
        ContextMenuAnswer answer([](QMenu*) {});
        openContextMenu(m_view.get(), onCamera);
        EXPECT_EQ(1, answer.seen);
        EXPECT_FALSE(answer.entries.isEmpty());
        EXPECT_FALSE(answer.entries.contains("Advanced properties")) << qPrintable(answer.entries.join('|'));
        EXPECT_EQ(QStringLiteral("-"), answer.entries.last());
    }
    ASSERT_TRUE(m_windows.removeWindow(QStringLiteral("m1")));

    // The administrator: the camera's entries, then its properties; a choice
    // there is stored in the cell once the menu closed.
    ASSERT_TRUE(m_admin.logIn(QString()));
    const QVariantHash before = layout->context(0);
    QStringList properties;
    ContextMenuAnswer answer([&](QMenu* menu) {
        QAction* sub = entryOf(menu, QStringLiteral("Advanced properties"));
        ASSERT_NE(nullptr, sub);
        ASSERT_NE(nullptr, sub->menu());
        for (QAction* action : sub->menu()->actions())
            properties << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QAction* live = entryOf(sub->menu(), QStringLiteral("Always show live stream"));
        ASSERT_NE(nullptr, live);
        live->trigger();
    });
    openContextMenu(m_view.get(), onCamera);
    ASSERT_EQ(1, answer.seen);
    ASSERT_GE(answer.entries.size(), 4) << qPrintable(answer.entries.join('|'));
    EXPECT_EQ(QStringLiteral("Remove this camera"), answer.entries.first());
    EXPECT_EQ((QStringList{"-", "-", "Advanced properties"}), answer.entries.mid(answer.entries.size() - 3));
    EXPECT_TRUE(properties.contains("Show default stream")) << qPrintable(properties.join('|'));
    EXPECT_TRUE(properties.contains("Use default archive player")) << qPrintable(properties.join('|'));
    EXPECT_NE(before, layout->context(0));
    QContextData stored;
    stored.setValues(layout->context(0));
    EXPECT_EQ(0, stored.archiveMode());

    // An empty cell has no properties to offer and keeps its context.
    const QVariantHash emptyBefore = layout->context(1);
    ContextMenuAnswer onEmpty([](QMenu*) {});
    openContextMenu(m_view.get(), kCells[1].center());
    QTest::qWait(100);
    EXPECT_FALSE(onEmpty.entries.contains("Advanced properties")) << qPrintable(onEmpty.entries.join('|'));
    EXPECT_EQ(emptyBefore, layout->context(1));
}

TEST_F(GridLayoutViewGl, AnExposedViewIsDrawnAnewWhileItsPictureStandsStill)
{
    startManager();
    const QString hall = m_manager->addLayout("h", "layout.grid2x2c4", "Hall", 0, "");
    startFactory("");
    showView(hall);
    auto* display = dynamic_cast<QVideoDisplay*>(m_view->display());
    ASSERT_NE(nullptr, display);
    const auto drawn = [display] {
        QMutexLocker lock(display->mutex());
        return display->drawnFrames();
    };
    const auto ticks = [display] {
        QMutexLocker lock(display->mutex());
        return display->tickCount();
    };
    const auto waitTicks = [&](qint64 count) {
        const qint64 until = ticks() + count;
        return QTest::qWaitFor([&] { return ticks() >= until; }, 5000);
    };
    // Empty areas, nothing moves: the display stops drawing.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const qint64 before = drawn();
            return waitTicks(12) && drawn() == before;
        },
        10000));

    const qint64 before = drawn();
    // What the window system asks for when the view was covered and shows
    // again.
    m_view->repaint();
    ASSERT_SOON(drawn() > before, 10000);
    ASSERT_TRUE(waitTicks(12));
    EXPECT_EQ(before + 1, drawn());
}
