#pragma once

#include "VideoLayerInterface.h"

#include <QObject>
#include <QRect>
#include <QRectF>

#include <memory>
#include <vector>

class KovInterface;
class QVideoRectAnimator;
class QVideoUtils;
class QWidget;
class VideoDisplayInterfaceEx;
class VideoRendererInterface;
class VideoRendererTextureRGBInterface;
class VideoRendererTextureYUVInterface;

// The camera pictures of a video display: each item keeps its newest frame
// as it arrives; the tick uploads it, once, just before drawing. Where the
// GL has shaders, the YUV planes go to a texture at the picture's own size
// and the GL cuts the area's zoom out and scales it to the cell as it draws;
// otherwise (and for textures that cannot crop) the zoomed part is scaled
// to the cell's size on the CPU, converted to RGB and uploaded. Each is
// drawn with the item's fade. Two textures per item take the pictures in
// turn, so an upload never waits for the draw of the one before. A press makes the camera the current video channel; the cell
// menu offers removal and the stream choice to the administrator and the
// open windows to everybody else.
class QVideoLayerCamera : public QObject, public VideoLayerInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoLayerInterface)
    Q_DISABLE_COPY(QVideoLayerCamera)

public:
    QVideoLayerCamera(KovInterface* kov, QWidget* widget, VideoDisplayInterfaceEx* display);
    ~QVideoLayerCamera() override;

    bool event(QEvent* event) override;
    QList<QAction*> contextActions(const QPoint& pos, int area) override;
    void initialize(IfTaskScheduler* scheduler) override;
    void frameReceived(int item, IfFrame* frame) override;
    void paint() override;
    void geometryChanged() override {}
    void rebuild() override;
    void clear() override;

    // The item's zoom rectangle as the animation stands now, in 1/10000 of
    // the picture; null outside the items. Callers outside the display
    // thread hold the display's mutex.
    QRectF zoomRect(int item) const;

public slots:
    void setZoom(int area, const QRect& zoom);
    void removeVideoChannel();

private:
    struct Item;

    void deleteTextures();
    // The item's waiting frame into its next texture; false when it did not
    // take it (the item keeps what it showed).
    bool upload(int index, Item& item, const QRect& zoom);
    void draw(int index, Item& item);
    void addWindowActions(QList<QAction*>& actions, int item);

    KovInterface* m_kov;
    QWidget* m_widget;
    VideoDisplayInterfaceEx* m_display;
    VideoRendererInterface* m_renderer;
    bool m_shaders = false;
    // Between the display's start and stop, when the GL context is the
    // display thread's.
    bool m_running = false;
    int m_removalArea = -1;
    std::vector<std::unique_ptr<Item>> m_items;
    std::unique_ptr<QVideoUtils> m_utils;
};
