/*
 * Builds the PTZ site from `coreArguments()` and waits for cameras 0 and 1 to attach. It then puts
 * the GUI scheduler, a PTZ manager owned here and the input context into the root's parts, and
 * lays out a 2x2 grid. Next it starts a `QVideoDisplay` on `m_thread` with the PTZ and zoom layers
 * on top. The mouse and wheel helpers build Qt events and hand them straight to the display's
 * `event()`, returning whether it took them. `cell` and `waitTicks` read the display's state only
 * under its mutex. `TearDown` undoes `SetUp` in reverse order.
 */
#include "LayerSite.h"

#include "QVideoLayerPtz.h"
#include "QVideoLayerZoom.h"

#include <QMouseEvent>
#include <QMutexLocker>
#include <QTest>
#include <QWheelEvent>

void LayerSite::SetUp()
{
    m_site = std::make_unique<PtzSite>(coreArguments());
    ASSERT_TRUE(m_site->error().isEmpty()) << qPrintable(m_site->error());
    for (int camera : {0, 1})
        ASSERT_TRUE(m_site->waitAttached(camera));
    m_site->kov.parts.taskScheduler = &m_gui;
    m_ptz = new QPtzManager(&m_site->kov);
    m_site->kov.parts.ptzManager = m_ptz;
    m_site->kov.parts.ptz = m_ptz;
    m_site->kov.parts.input = &m_input;
    m_site->kov.parts.inputDeviceContext = &m_input;
    // Area 2 gets channel 0 again, so cells 0 and 2 show the same camera, while areas 1 and 3 get
    // their own numbers.
    for (int area = 0; area < 4; ++area)
        m_layout.setView(area, PtzSite::channelName(area == 2 ? 0 : area));

    m_thread.start();
    m_display = std::make_unique<QVideoDisplay>(&m_site->kov, &m_thread, nullptr, &m_layout, &m_widget, QVariantHash());
    m_ptzLayer = new QVideoLayerPtz(&m_site->kov, &m_widget, m_display.get());
    m_display->addLayer(m_ptzLayer);
    m_zoomLayer = new QVideoLayerZoom(&m_site->kov, &m_widget, m_display.get());
    m_display->addLayer(m_zoomLayer);
    m_display->setSize(QSize(1280, 1024));
    ASSERT_TRUE(m_display->start());
    // The display lays out its items on its own thread, so this polls for up to 5 s until all four
    // items exist and item 3 has both a channel and a non-empty rectangle.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QMutexLocker lock(m_display->mutex());
            return m_display->itemCount() == 4 && m_display->hasItemChannel(3) && !m_display->itemRect(3).isEmpty();
        },
        5000));
}

void LayerSite::TearDown()
{
    // The display was handed the thread, the widget and the root, so it is destroyed before the
    // thread stops and before the manager and the site go.
    m_display.reset();
    m_thread.stop();
    delete m_ptz;
    m_ptz = nullptr;
    m_site.reset();
}

QRect LayerSite::cell(int item)
{
    QMutexLocker lock(m_display->mutex());
    return m_display->itemRect(item);
}

bool LayerSite::press(const QPoint& pos, Qt::MouseButton button)
{
    QMouseEvent event(QEvent::MouseButtonPress, pos, button, button, Qt::NoModifier);
    return m_display->event(&event);
}

bool LayerSite::move(const QPoint& pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(QEvent::MouseMove, pos, Qt::NoButton, buttons, Qt::NoModifier);
    return m_display->event(&event);
}

bool LayerSite::release(const QPoint& pos, Qt::MouseButton button)
{
    QMouseEvent event(QEvent::MouseButtonRelease, pos, button, Qt::NoButton, Qt::NoModifier);
    return m_display->event(&event);
}

bool LayerSite::wheel(const QPoint& pos, int delta)
{
    // A purely vertical angle delta with no pixel delta and no inversion; a positive delta is a
    // forward turn of the wheel.
    QWheelEvent event(QPointF(pos), QPointF(m_widget.mapToGlobal(pos)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    return m_display->event(&event);
}

bool LayerSite::waitTicks(int ticks)
{
    // The target is read once under the mutex and then polled; with `tickCount()` at 10 and ticks
    // 3, this waits for 13 and gives up after 5 s.
    qint64 until = 0;
    {
        QMutexLocker lock(m_display->mutex());
        until = m_display->tickCount() + ticks;
    }
    return QTest::qWaitFor(
        [&] {
            QMutexLocker lock(m_display->mutex());
            return m_display->tickCount() >= until;
        },
        5000);
}

void LayerSite::setContext(InputContext context)
{
    m_input.setContext(context);
}
