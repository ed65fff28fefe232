#pragma once

#include "InputContext.h"
#include "QVideoRectAnimator.h"
#include "QVideoValueAnimator.h"
#include "VideoLayerInterface.h"

#include <QColor>
#include <QObject>
#include <QPair>
#include <QRect>
#include <QVector>

#include <memory>

class KovInterface;
class QMouseEvent;
class QVideoUtils;
class QWheelEvent;
class QWidget;
class VideoDisplayInterfaceEx;
class VideoRendererInterface;
class VideoRendererTextureRGBInterface;

// The digital zoom in zoom mode: a rectangle dragged on a cell zooms into it
// (with the cell's aspect ratio), dragging a zoomed cell moves its window,
// the wheel zooms in and out, the right button shows the whole picture
// again. A small picture of the whole scene (the navigator) fades in at the
// bottom right of a zoomed cell; a click in it moves the window there. A
// cell that is not zoomed shows, in colour, where other cells of the same
// camera are zoomed in; dragging such a mark moves their window. Zoomed
// cells show position bars in every mode. All zooms are stored in the
// layout settings, in units of 1/10000 of the picture.
class QVideoLayerZoom : public QObject, public VideoLayerInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoLayerInterface)
    Q_DISABLE_COPY(QVideoLayerZoom)

public:
    QVideoLayerZoom(KovInterface* kov, QWidget* widget, VideoDisplayInterfaceEx* display);
    ~QVideoLayerZoom() override;

    bool event(QEvent* event) override;
    QList<QAction*> contextActions(const QPoint&, int) override { return {}; }
    void initialize(IfTaskScheduler* scheduler) override;
    void frameReceived(int item, IfFrame* frame) override;
    void paint() override;
    void geometryChanged() override {}
    void rebuild() override;
    void clear() override;

    // Where the navigator of a cell goes: null when the cell is too small.
    static QRect navigatorRect(const QRect& cell);
    // Between pixels of a cell (right and bottom its last pixel) and zoom units.
    static QPoint toUnits(const QPoint& point, const QRect& cell);
    static QRect toUnits(const QRect& rect, const QRect& cell);
    static QRect toPixels(const QRect& zoom, const QRect& cell);

public slots:
    void inputContextChanged(InputContext context);
    void zoomChanged(int item, const QRect& zoom);

private:
    struct MarkHit
    {
        int item = -1;
        int marked = -1;
    };

    void setUpAnimators();
    bool mousePress(QMouseEvent* event);
    bool mouseMove(const QPoint& pos);
    bool mouseRelease(const QPoint& pos);
    bool wheel(QWheelEvent* event);

    void startSelection(const QPoint& pos);
    void moveSelection(const QPoint& pos);
    void finishSelection();
    void startPan(const QPoint& pos);
    void movePan(const QPoint& pos);
    void showNavigator(int item, const QRect& cell);
    void hideNavigator();
    void pressNavigator(const QPoint& pos);
    void moveNavigator(const QPoint& pos);
    void moveMark(const QPoint& pos);
    MarkHit markAt(const QPoint& pos);
    void rebuildMarks();
    void makeCurrent(int item);
    QRect zoomOf(int item);
    bool isZoomed(int item);
    void setZoom(int item, const QRect& zoom);

    KovInterface* m_kov;
    QWidget* m_widget;
    VideoDisplayInterfaceEx* m_display;
    VideoRendererInterface* m_renderer;
    std::unique_ptr<QVideoUtils> m_utils;
    std::unique_ptr<VideoRendererTextureRGBInterface> m_navigatorTexture;
    InputContext m_context = InputContextDefault;
    int m_activeItem = -1;

    bool m_selecting = false;
    QVideoRectAnimator m_selection;
    QVideoValueAnimator m_shade;

    bool m_panning = false;
    QPoint m_panPoint;
    QRect m_panZoom;

    QVector<QRect> m_zoomCache;

    bool m_navigatorShown = false;
    bool m_navigatorDragging = false;
    bool m_navigatorFilled = false;
    int m_navigatorItem = -1;
    QRect m_navigatorRect;
    QVideoValueAnimator m_navigatorFade;

    bool m_markDragging = false;
    int m_markMouseItem = -1;
    int m_markItem = -1;
    QVector<QColor> m_markColours;
    // Per item: the other items of the same camera zoomed in, with their zoom.
    QVector<QVector<QPair<int, QRect>>> m_marks;
};
