#pragma once

#include "VideoLayerInterface.h"

#include <QObject>
#include <QRect>

#include <memory>

class GridLayoutSettingsInterfaceEx;
class KovInterface;
class QVideoRectAnimator;
class QWidget;
class VideoDisplayInterfaceEx;
class VideoRendererInterface;

// Resizing layout areas on the video: a logged-in administrator drags the
// right edge, the bottom edge or the bottom-right corner of a cell; the new
// size snaps to whole grid cells, is checked against the layout at every
// step, shows as a green rectangle and is stored on release.
class QVideoLayerGridEditor : public QObject, public VideoLayerInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoLayerInterface)
    Q_DISABLE_COPY(QVideoLayerGridEditor)

public:
    enum Handle { NoHandle = 0, RightEdge = 1, BottomEdge = 2, Corner = 3 };

    QVideoLayerGridEditor(KovInterface* kov, QWidget* widget, VideoDisplayInterfaceEx* display);
    ~QVideoLayerGridEditor() override;

    bool event(QEvent* event) override;
    QList<QAction*> contextActions(const QPoint&, int) override { return {}; }
    void initialize(IfTaskScheduler* scheduler) override;
    void frameReceived(int, IfFrame*) override {}
    void paint() override;
    void geometryChanged() override {}
    void rebuild() override {}
    void clear() override {}

    // The handle of the rectangle under the point; corner first, then the
    // right edge, then the bottom edge.
    static Handle handleAt(const QRect& rect, const QPoint& point);
    static Qt::CursorShape cursorFor(Handle handle);

private:
    bool isAdmin() const;
    // The first item with a handle under the point; -1 when none. Resets
    // the cursor for every item passed without one when asked to.
    int findHandle(const QPoint& point, Handle* handle, bool resetCursor);
    bool mousePress(const QPoint& point);
    bool mouseMove(const QPoint& point);
    bool mouseRelease();
    bool leave();
    void forget();

    KovInterface* m_kov;
    QWidget* m_widget;
    VideoDisplayInterfaceEx* m_display;
    VideoRendererInterface* m_renderer;
    GridLayoutSettingsInterfaceEx* m_layout;
    Handle m_handle = NoHandle;
    int m_item = -1;
    QRect m_size;
    std::unique_ptr<QVideoRectAnimator> m_highlight;
};
