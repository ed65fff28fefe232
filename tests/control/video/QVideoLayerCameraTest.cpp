// The camera layer's cell menu over a real layout filled with the cameras
// of the real core connected to the simulated recording server.
#include "IfApp.h"
#include "IfDeviceManager.h"
#include "IfConnectionManager.h"
#include "IfObjectManager.h"
#include "IfVideoChannel.h"
#include "LayoutFixture.h"
#include "MainApplicationWindowInterface.h"
#include "OvraSimServer.h"
#include "QCoreTaskScheduler.h"
#include "QCurrentItem.h"
#include "QGridLayoutSettings.h"
#include "QSetStreamAction.h"
#include "QVideoDisplay.h"
#include "QVideoLayerCamera.h"
#include "QWindowManager.h"
#include "QWindowState.h"
#include "TestAdminManager.h"
#include "TestCoreApp.h"
#include "TestSimCore.h"
#include "TestVideoLayer.h"

#include <QAction>
#include <QDomDocument>
#include <QEasingCurve>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QMutexLocker>
#include <QSet>
#include <QSignalBlocker>
#include <QTest>
#include <QWidget>

namespace {

QStringList texts(const QList<QAction*>& actions)
{
    QStringList out;
    for (QAction* action : actions)
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

// Counts the display's rebuilds.
class RebuildCounter : public TestVideoLayer
{
public:
    void rebuild() override { ++rebuilds; }

    int rebuilds = 0;
};

class CameraLayerMenu : public LayoutFixture
{
};

// A window with tabs that records which one it was told to show.
class TabbedMonitor : public QObject, public MainApplicationWindowInterface
{
    Q_OBJECT
    Q_INTERFACES(MainApplicationWindowInterface)

public:
    QStringList tabList() override { return {"Live", "Archive"}; }
    void setCurrTab(int tab) override { chosen << tab; }
    int currTab() override { return chosen.isEmpty() ? 0 : chosen.last(); }
    void setAutoShowPanels(bool) override {}

    QList<int> chosen;
};

} // namespace

TEST_F(CameraLayerMenu, APressChoosesTheCameraTheAdministratorRemovesItOrSetsItsStreamOthersNeedWindows)
{
    TestSimCore site(ovrasim::OvraSimConfig::standard(1), path());
    TestCoreApp& core = site.core();
    ASSERT_NE(nullptr, core.app()) << qPrintable(core.error());
    ASSERT_TRUE(site.connect());
    const QString camera = QStringLiteral("video.live.0.ovra.001.0");
    int streams = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            void* out = nullptr;
            if (!core.app()->objectManager()->queryObject(camera, IfVideoChannel::IID, &out) || !out)
                return false;
            auto* channel = static_cast<IfVideoChannel*>(out);
            streams = channel->streamCount();
            channel->decRef();
            // A new layout takes its cameras from the device tree, which
            // can list the camera a little after the channel is known.
            QDomDocument doc;
            QDomElement tree = doc.createElement("item");
            doc.appendChild(tree);
            core.app()->deviceManager()->deviceTree("", "video", tree, false, 1);
            return streams > 0 && doc.toString().contains(camera);
        },
        20000));
    TestAdminManager admin;
    m_kov.parts.app = core.app();
    m_kov.parts.adminManager = &admin;
    startManager();
    const QString id = m_manager->addLayout("u1", "layout.grid2x2c4", "Hall", 0, "");
    QGridLayoutSettings* layout = m_manager->layout(id);
    ASSERT_EQ(camera, layout->view(0));

    QCoreTaskScheduler thread;
    thread.start();
    QWidget widget;
    auto display = std::make_unique<QVideoDisplay>(&m_kov, &thread, nullptr, layout, &widget, QVariantHash());
    display->addLayer(new QVideoLayerCamera(&m_kov, &widget, display.get()));
    auto* counter = new RebuildCounter;
    display->addLayer(counter);
    display->setSize(QSize(641, 481));
    ASSERT_TRUE(display->start());
    const auto rebuilt = [&] {
        QMutexLocker lock(display->mutex());
        return display->itemCount() == 4 && display->hasItemChannel(0);
    };
    ASSERT_TRUE(QTest::qWaitFor(rebuilt, 10000));

    // A press on a camera cell makes it the current camera, once; a press on
    // an empty cell is passed on.
    QCurrentItem current(&m_kov);
    m_kov.parts.currentItem = &current;
    const auto press = [&](const QPoint& pos) {
        QMouseEvent event(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        return display->event(&event);
    };
    EXPECT_TRUE(press(QPoint(10, 10)));
    EXPECT_EQ(camera, current.videoChannel());
    EXPECT_FALSE(press(QPoint(10, 10)));
    EXPECT_FALSE(press(QPoint(330, 250)));
    EXPECT_FALSE(press(QPoint(320, 10)));

    // Removal, a separator and one entry per stream, the area's own checked.
    layout->setStream(0, 0);
    // The rebuilds counted once that many more ticks ran; -1 when they did not.
    const auto rebuildsAfterTicks = [&](int ticks) {
        qint64 until = 0;
        {
            QMutexLocker lock(display->mutex());
            until = display->tickCount() + ticks;
        }
        const auto ticked = [&] {
            QMutexLocker lock(display->mutex());
            return display->tickCount() >= until;
        };
        if (!QTest::qWaitFor(ticked, 10000))
            return -1;
        QMutexLocker lock(display->mutex());
        return counter->rebuilds;
    };
    const int before = rebuildsAfterTicks(3);
    ASSERT_GE(before, 1);
    QList<QAction*> actions = display->contextActions(QPoint(10, 10), 0);
    QStringList expected{"Remove this camera", "-"};
    for (int i = 0; i < streams; ++i)
        expected << QSetStreamAction::streamText(i);
    EXPECT_EQ(expected, texts(actions));
    ASSERT_GE(actions.size(), 2 + streams);
    EXPECT_TRUE(actions[2]->isChecked());
    // The simulated cameras offer three streams.
    ASSERT_EQ(3, streams);
    actions[4]->setChecked(true);
    EXPECT_EQ(2, layout->stream(0));
    EXPECT_EQ(before + 1, rebuildsAfterTicks(5));
    // Areas outside the layout get nothing.
    EXPECT_TRUE(display->contextActions(QPoint(), 4).isEmpty());
    EXPECT_TRUE(display->contextActions(QPoint(), -1).isEmpty());

    // The removal empties the area the menu was made for.
    actions[0]->trigger();
    EXPECT_EQ(QString(), layout->view(0));
    qDeleteAll(actions);
    const auto emptied = [&] {
        QMutexLocker lock(display->mutex());
        return !display->hasItemChannel(0);
    };
    ASSERT_TRUE(QTest::qWaitFor(emptied, 10000));

    // Other users see the open windows only: with none, nothing.
    admin.loggedIn = false;
    EXPECT_TRUE(display->contextActions(QPoint(10, 10), 0).isEmpty());

    // With open windows: the layout's list for an empty cell, the camera's
    // list first for a camera cell; an entry shows the camera or the layout
    // on its window.
    QWindowManager windows(&m_kov, nullptr);
    m_kov.parts.windowManager = &windows;
    m_kov.parts.windows = &windows;
    QObject monitor;
    monitor.setProperty("title", QStringLiteral("Monitor 2"));
    ASSERT_TRUE(windows.addWindow(QStringLiteral("m2"), QVariantHash(), &monitor));
    ASSERT_TRUE(windows.addWindow(QStringLiteral("m1"), QVariantHash(), nullptr));
    // Only a window with tabs gets a settings entry, its tabs in a submenu.
    TabbedMonitor tabbed;
    tabbed.setProperty("title", QStringLiteral("Main"));
    ASSERT_TRUE(windows.addWindow(QStringLiteral("m3"), QVariantHash(), &tabbed));
    actions = display->contextActions(QPoint(10, 10), 0);
    EXPECT_EQ((QStringList{"SHOW THIS LAYOUT ON", "m1", "Monitor 2", "Main", "MONITOR SETTINGS", "Main"}),
              texts(actions));
    ASSERT_EQ(6, actions.size());
    QPointer<QMenu> tabs = actions[5]->menu();
    ASSERT_FALSE(tabs.isNull());
    EXPECT_EQ((QStringList{"Live", "Archive"}), texts(tabs->actions()));
    tabs->actions().at(1)->trigger();
    tabs->actions().at(0)->trigger();
    EXPECT_EQ((QList<int>{1, 0}), tabbed.chosen);
    for (int entry : {1, 2, 3})
        EXPECT_EQ(nullptr, actions[entry]->menu()) << entry;
    qDeleteAll(actions);
    EXPECT_TRUE(tabs.isNull()) << "the submenu goes with its entry";
    // A tab chosen after its window closed reaches nothing.
    actions = display->contextActions(QPoint(10, 10), 0);
    ASSERT_EQ(6, actions.size());
    ASSERT_NE(nullptr, actions[5]->menu());
    ASSERT_TRUE(windows.removeWindow(QStringLiteral("m3")));
    actions[5]->menu()->actions().at(1)->trigger();
    EXPECT_EQ((QList<int>{1, 0}), tabbed.chosen);
    qDeleteAll(actions);
    layout->setView(0, camera);
    const auto filled = [&] {
        QMutexLocker lock(display->mutex());
        return display->hasItemChannel(0);
    };
    ASSERT_TRUE(QTest::qWaitFor(filled, 10000));
    actions = display->contextActions(QPoint(10, 10), 0);
    EXPECT_EQ((QStringList{"SHOW THIS CAMERA ON", "m1", "Monitor 2", "SHOW THIS LAYOUT ON", "m1", "Monitor 2",
                           "MONITOR SETTINGS"}),
              texts(actions));
    ASSERT_EQ(7, actions.size());
    for (int header : {0, 3, 6})
        EXPECT_FALSE(actions[header]->isEnabled()) << header;
    actions[2]->trigger();
    EXPECT_EQ(camera, windows.windowState(QStringLiteral("m2"))->view());
    actions[4]->trigger();
    EXPECT_EQ(id, windows.windowState(QStringLiteral("m1"))->view());
    qDeleteAll(actions);

    display.reset();
    thread.stop();
    m_manager.reset();
    core.app()->connectionManager()->disconnect();
}

TEST_F(CameraLayerMenu, AZoomChangeEasesOutOverTenTicksARebuildJumpsToTheStoredZoom)
{
    startManager();
    const QString id = m_manager->addLayout("u1", "layout.grid2x2c4", "Hall", 0, "");
    QGridLayoutSettings* layout = m_manager->layout(id);
    const QRectF whole(0, 0, 10000, 10000);
    layout->setZoom(1, whole.toRect());

    QCoreTaskScheduler thread;
    thread.start();
    QWidget widget;
    auto display = std::make_unique<QVideoDisplay>(&m_kov, &thread, nullptr, layout, &widget, QVariantHash());
    auto* camera = new QVideoLayerCamera(&m_kov, &widget, display.get());
    display->addLayer(camera);
    display->setSize(QSize(641, 481));
    ASSERT_TRUE(display->start());
    const auto rebuilt = [&] {
        QMutexLocker lock(display->mutex());
        return display->itemCount() == 4;
    };
    ASSERT_TRUE(QTest::qWaitFor(rebuilt, 10000));
    {
        QMutexLocker lock(display->mutex());
        EXPECT_EQ(whole, camera->zoomRect(1));
    }

    // Every tick of the animation lies on the eased path from the old to
    // the new rectangle; from the tenth tick on it is the new one.
    const QRectF target(2500, 2000, 5000, 4000);
    qint64 start = 0;
    {
        QMutexLocker lock(display->mutex());
        start = *display->animationClock();
        layout->setZoom(1, target.toRect());
    }
    const QEasingCurve curve(QEasingCurve::OutCirc);
    const auto expectedAt = [&](qint64 ticks) {
        if (ticks >= 10)
            return target;
        const double t = curve.valueForProgress(ticks / 10.0);
        const auto edge = [t](double from, double to) { return from + t * (to - from); };
        return QRectF(QPointF(edge(whole.left(), target.left()), edge(whole.top(), target.top())),
                      QPointF(edge(whole.right(), target.right()), edge(whole.bottom(), target.bottom())));
    };
    QSet<qint64> seen;
    const auto animated = [&] {
        QMutexLocker lock(display->mutex());
        const qint64 ticks = *display->animationClock() - start;
        const QRectF now = camera->zoomRect(1);
        const QRectF expected = expectedAt(ticks);
        EXPECT_NEAR(expected.left(), now.left(), 0.01) << ticks;
        EXPECT_NEAR(expected.bottom(), now.bottom(), 0.01) << ticks;
        seen.insert(qMin<qint64>(ticks, 10));
        return ticks >= 12;
    };
    ASSERT_TRUE(QTest::qWaitFor(animated, 10000));
    EXPECT_GE(seen.size(), 3);
    {
        QMutexLocker lock(display->mutex());
        EXPECT_EQ(target, camera->zoomRect(1));
    }

    // A rebuild takes the layout's zoom as it stands, without animating
    // (the layer is not told of this change).
    const QRectF other(0, 0, 5000, 5000);
    {
        const QSignalBlocker quiet(layout);
        layout->setZoom(1, other.toRect());
    }
    {
        QMutexLocker lock(display->mutex());
        EXPECT_EQ(target, camera->zoomRect(1));
        display->onGridChanged();
    }
    const auto jumped = [&] {
        QMutexLocker lock(display->mutex());
        return camera->zoomRect(1) == other;
    };
    ASSERT_TRUE(QTest::qWaitFor(jumped, 10000));

    display.reset();
    thread.stop();
}

#include "QVideoLayerCameraTest.moc"
