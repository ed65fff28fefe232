#pragma once

#include "VideoLayerInterface.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <memory>

class IfVideoChannel;
class KovInterface;
class QCoreCallback;
class QDropEvent;
class QMimeData;
class QMouseEvent;
class QVideoRectAnimator;
class QVideoUtils;
class QVideoValueAnimator;
class QWidget;
class VideoDisplayInterfaceEx;
class VideoRendererInterface;
class VideoRendererTextureRGBInterface;

// The drag-and-drop editor of a layout on the video: a logged-in
// administrator drags a camera cell away or drops a camera ("video." +
// channel name) onto a cell. While a drag is over the display the picture
// is dimmed and the target cell shows a small live preview of the camera. A
// drop from the same layout swaps the two areas; one from elsewhere puts the
// camera into the area with its last stream.
class QVideoLayerChannelEditor : public QObject, public VideoLayerInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoLayerInterface)
    Q_DISABLE_COPY(QVideoLayerChannelEditor)

public:
    QVideoLayerChannelEditor(KovInterface* kov, QWidget* widget, VideoDisplayInterfaceEx* display);
    ~QVideoLayerChannelEditor() override;

    bool event(QEvent* event) override;
    QList<QAction*> contextActions(const QPoint&, int) override { return {}; }
    void initialize(IfTaskScheduler* scheduler) override;
    void frameReceived(int, IfFrame*) override {}
    void paint() override;
    void geometryChanged() override {}
    void rebuild() override;
    void clear() override;

    // What a drag of the item carries: its view, its index and the layout's
    // id; null when the item shows no camera. The caller owns it.
    QMimeData* dragData(int item);

    static constexpr int PreviewSize = 300;

private:
    bool mousePress(QMouseEvent* event);
    bool mouseRelease(QMouseEvent* event);
    bool mouseMove(QMouseEvent* event);
    bool acceptDrag(QDropEvent* event);
    void leaveDrag();
    bool drop(QDropEvent* event);
    // The item a drag at that position could land on; -1 to refuse it.
    int dropTarget(QDropEvent* event);
    void startDrag(int item);
    IfVideoChannel* queryChannel(const QString& name);
    void updatePreview(const QString& name);
    void stopPreview();
    void onPreviewFrame(IfFrame* frame, int stream);

    KovInterface* m_kov;
    QWidget* m_widget;
    VideoDisplayInterfaceEx* m_display;
    VideoRendererInterface* m_renderer;
    std::unique_ptr<QCoreCallback> m_callbacks;
    std::unique_ptr<VideoRendererTextureRGBInterface> m_preview;
    std::unique_ptr<QVideoRectAnimator> m_indicator;
    std::unique_ptr<QVideoValueAnimator> m_opacity;
    std::unique_ptr<QVideoUtils> m_utils;
    QString m_dragText;
    QString m_previewName;
    IfVideoChannel* m_previewChannel = nullptr;
    int m_previewStream = 0;
    // A press on a camera cell that may become a drag.
    bool m_pressed = false;
    QPoint m_pressPoint;
    int m_pressedItem = -1;
};
