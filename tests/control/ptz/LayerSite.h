#pragma once

#include "GridLayoutSettingsInterface.h"
#include "PtzSite.h"
#include "QCoreTaskScheduler.h"
#include "QKovTaskScheduler.h"
#include "QPtzManager.h"
#include "QVideoDisplay.h"
#include "TestLayoutSettings.h"

#include <QObject>
#include <QWidget>

#include <gtest/gtest.h>

class QVideoLayerPtz;
class QVideoLayerZoom;

// A 2x2 layout whose zooms are announced as the real settings announce
// them: an empty rectangle is the whole picture.
class AnnouncingLayout : public QObject, public TestLayoutSettings
{
    Q_OBJECT

public:
    AnnouncingLayout() : TestLayoutSettings(4) {}
    void gridData(QSize& size, QList<QRect>& rects) override;
    void setZoom(int area, const QRect& zoom) override;

signals:
    void zoomChanged(int area, const QRect& zoom);
    // The display's other signals of the settings; never sent here.
    void streamChanged(int area, int stream);
    void gridChanged();
    void viewChanged(int area, const QString& view);
    void contextChanged(int area);
};

// The PTZ site's cameras in a 1280 x 1024 display of a 2x2 grid without
// drawing: camera 0 (speeds) in cells 0 and 2, camera 1 (absolute) in
// cell 1, camera 3 (no PTZ) in cell 3; the PTZ and zoom layers on top, the
// PTZ manager and the GUI-thread scheduler in the root.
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
    void setContext(InputContext context);

    PtzSite m_site;
    QKovTaskScheduler m_gui;
    QPtzManager* m_ptz = nullptr;
    AnnouncingLayout m_layout;
    QCoreTaskScheduler m_thread;
    QWidget m_widget;
    std::unique_ptr<QVideoDisplay> m_display;
    QVideoLayerPtz* m_ptzLayer = nullptr;
    QVideoLayerZoom* m_zoomLayer = nullptr;
};
