#pragma once

#include "GridLayoutSettingsInterface.h"
#include "PtzSite.h"
#include "QCoreTaskScheduler.h"
#include "QInputDeviceContext.h"
#include "QKovTaskScheduler.h"
#include "QPtzManager.h"
#include "QVideoDisplay.h"
#include "TestGrid2x2.h"

#include <QWidget>

#include <gtest/gtest.h>

class QVideoLayerPtz;
class QVideoLayerZoom;

// The PTZ site's cameras in a 1280 x 1024 display of a 2x2 grid without
// drawing: camera 0 (speeds) in cells 0 and 2, camera 1 (absolute) in
// cell 1, camera 3 (no PTZ) in cell 3; the PTZ and zoom layers on top, the
// PTZ manager, the input context and the GUI-thread scheduler in the root.
class LayerSite : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QRect cell(int item);
    // Offers the display a mouse event as the grid widget would.
    bool press(const QPoint& pos, Qt::MouseButton button = Qt::LeftButton);
    bool move(const QPoint& pos, Qt::MouseButtons buttons = Qt::LeftButton);
    bool release(const QPoint& pos, Qt::MouseButton button = Qt::LeftButton);
    bool wheel(const QPoint& pos, int delta);
    // Waits until the display ran that many more ticks.
    bool waitTicks(int ticks);
    // Through the root's input context, as the operator's choice does.
    void setContext(InputContext context);

    // Core's extra options of the fixture.
    virtual QStringList coreArguments() const { return {}; }

    std::unique_ptr<PtzSite> m_site;
    QKovTaskScheduler m_gui;
    QPtzManager* m_ptz = nullptr;
    QInputDeviceContext m_input;
    TestGrid2x2 m_layout;
    QCoreTaskScheduler m_thread;
    QWidget m_widget;
    std::unique_ptr<QVideoDisplay> m_display;
    QVideoLayerPtz* m_ptzLayer = nullptr;
    QVideoLayerZoom* m_zoomLayer = nullptr;
};
