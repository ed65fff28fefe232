#pragma once

#include "VideoLayerInterface.h"

#include <QImage>
#include <QObject>

#include <memory>
#include <vector>

class KovInterface;
class QWidget;
class VideoDisplayInterfaceEx;
class VideoRendererInterface;
class VideoRendererTextureRGBInterface;

// The bottom layer of a video display: the branding camera picture in cells
// without a camera, and a camera cell's status text ("Device not
// connected" and the like) as a band bouncing up and down the darkened cell
// until the camera's first picture arrives.
class QVideoLayerBackground : public QObject, public VideoLayerInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoLayerInterface)
    Q_DISABLE_COPY(QVideoLayerBackground)

public:
    QVideoLayerBackground(KovInterface* kov, QWidget* widget, VideoDisplayInterfaceEx* display);
    ~QVideoLayerBackground() override;

    bool event(QEvent*) override { return false; }
    QList<QAction*> contextActions(const QPoint&, int) override { return {}; }
    void initialize(IfTaskScheduler* scheduler) override;
    void frameReceived(int item, IfFrame* frame) override;
    void paint() override;
    void geometryChanged() override {}
    void rebuild() override;
    void clear() override;

    // The status text a frame carries: its UTF-16 code units up to the
    // first zero or the frame's size, whichever comes first.
    static QString statusText(IfFrame* frame);

private:
    struct Status;

    void paintBanner(int item, const QRect& rect, double opacity, Status& status);
    void clearStatusTextures();

    KovInterface* m_kov;
    QWidget* m_widget;
    VideoDisplayInterfaceEx* m_display;
    VideoRendererInterface* m_renderer;
    QImage m_camera;
    std::unique_ptr<VideoRendererTextureRGBInterface> m_background;
    QImage m_textBox;
    std::vector<Status> m_status;
};
