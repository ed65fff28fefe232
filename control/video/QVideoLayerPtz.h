#pragma once

#include "InputContext.h"
#include "QCoreCallback.h"
#include "QVideoButtonObserver.h"
#include "QVideoRectAnimator.h"
#include "QVideoValueAnimator.h"
#include "VideoLayerInterface.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QTimer>

#include <array>
#include <memory>

class IfGetPtzPanoramaCmd;
class IfVideoChannel;
class KovInterface;
class PTZManagerInterface;
class QMenu;
class QMouseEvent;
class QVideoButton;
class QWheelEvent;
class QWidget;
class VideoDisplayInterfaceEx;
class VideoRendererInterface;
class VideoRendererTextureRGBInterface;

// PTZ by mouse on the cell of the current camera, in PTZ mode: a press held
// for 200 ms moves the camera at a speed growing from the cell's centre to
// its edges, moving the mouse steers, the release stops; the wheel zooms for
// 200 ms a notch; a pad of eleven on-video buttons in the lower right corner
// moves, zooms and opens the presets. A camera that takes absolute positions
// turns to the point clicked, and a strip of its whole scene (its panorama)
// in the lower left corner points it anywhere. Everything goes through the
// PTZ manager, which drives the current camera only.
class QVideoLayerPtz : public QObject, public VideoLayerInterface, public QVideoButtonObserver
{
    Q_OBJECT
    Q_INTERFACES(VideoLayerInterface)
    Q_DISABLE_COPY(QVideoLayerPtz)

public:
    enum Button {
        Up,
        Down,
        Left,
        Right,
        UpLeft,
        UpRight,
        DownLeft,
        DownRight,
        ZoomIn,
        ZoomOut,
        Presets,
        ButtonCount
    };

    static constexpr int kPanoramaWidth = 480;
    static constexpr int kPanoramaHeight = 120;

    QVideoLayerPtz(KovInterface* kov, QWidget* widget, VideoDisplayInterfaceEx* display);
    ~QVideoLayerPtz() override;

    bool event(QEvent* event) override;
    QList<QAction*> contextActions(const QPoint& pos, int area) override;
    void initialize(IfTaskScheduler* scheduler) override;
    void frameReceived(int, IfFrame*) override {}
    void paint() override;
    void geometryChanged() override {}
    void rebuild() override;
    void clear() override;

    void buttonPressed(QVideoButton* button) override;
    void buttonReleased(QVideoButton* button) override;

    // Pan and tilt speeds (-1000..1000) for a point of a cell: 0 at its
    // centre, the most at its edges, tilt positive upwards. False for a
    // cell of no size.
    static bool speedAt(const QPoint& point, const QRect& cell, int& pan, int& tilt);
    // Where the pad and the panorama go in a cell; empty when it is too small.
    static QRect buttonsArea(const QRect& cell);
    static QRect panoramaArea(const QRect& cell);
    // The dome position for a point of the panorama strip (from its top-left
    // corner): the server's offsets of the scene's start in strip widths and
    // heights, and its pan and tilt ranges.
    static QPoint domePosition(const QPoint& inStrip, double horizontalOffset, double verticalOffset, int xMin,
                               int xMax, int yMin, int yMax);
    // The pad's place of each button, from the pad's top-left corner.
    static QPoint buttonPlace(int button);

    // The ids of the preset recall actions the presets menu lists for the
    // current camera; empty when it cannot be found.
    QStringList presetActionIds();

    // For tests: the state the painting shows.
    bool isPtzActive() const { return m_ptzActive; }
    bool areButtonsShown() const { return m_buttonsShown; }
    QVideoButton* button(int type) const;
    bool isPanoramaShown() const { return m_panoramaShown; }
    bool isPanoramaValid() const { return m_panoramaValid; }
    bool isPanoramaFinished() const { return m_panoramaFinished; }
    QRect panoramaRect() const { return m_panoramaRect; }
    QImage panoramaImage() const { return m_panoramaImage; }

public slots:
    void inputContextChanged(InputContext context);
    void stopZoom();
    void panoramaCreationStarted();
    void onMouseButtonTimer();

private:
    PTZManagerInterface* ptz() const;
    int ptzType(int item);
    bool isCurrentPtzCell(int item);
    bool mouseMove(const QPoint& pos);
    bool wheel(QWheelEvent* event);
    void showButtons(const QRect& area);
    void hideButtons();
    void showPanorama(int item, const QRect& area);
    void hidePanorama();
    void drawLoadingPicture();
    void drawPanoramaText(const QString& text);
    void requestPanorama(IfVideoChannel* channel);
    void dropPendingPanorama();
    void onPanoramaDone();
    void positionFromPanorama(const QPoint& point);
    void showPresetsMenu(const QPoint& pos);
    void createTextures();

    KovInterface* m_kov;
    QWidget* m_widget;
    VideoDisplayInterfaceEx* m_display;
    VideoRendererInterface* m_renderer;
    bool m_ptzActive = false;

    QPoint m_pressPoint;
    QTimer m_holdTimer;

    bool m_moving = false;
    int m_movedItem = -1;
    QPoint m_movePoint;
    QPoint m_arrowPoint;

    bool m_zoomIdle = true;
    int m_zoomDirection = 0;
    QPoint m_zoomIconPoint;
    QTimer m_zoomTimer;

    QRect m_panoramaRect;
    QImage m_panoramaImage;
    bool m_panoramaDirty = false;
    bool m_panoramaShown = false;
    bool m_panoramaFinished = false;
    bool m_panoramaValid = false;
    QString m_panoramaView;
    double m_horizontalOffset = 0;
    double m_verticalOffset = 0;
    int m_xMin = 0;
    int m_xMax = 0;
    int m_yMin = 0;
    int m_yMax = 0;
    // One reference while a request is out.
    IfGetPtzPanoramaCmd* m_pendingPanorama = nullptr;
    std::unique_ptr<QCoreCallback> m_panoramaCallback;

    std::array<std::unique_ptr<QVideoButton>, ButtonCount> m_buttons;
    bool m_buttonsShown = false;
    std::unique_ptr<QMenu> m_presetsMenu;

    std::unique_ptr<VideoRendererTextureRGBInterface> m_panoramaTexture;
    std::unique_ptr<VideoRendererTextureRGBInterface> m_ptzIcon;
    std::unique_ptr<VideoRendererTextureRGBInterface> m_markerTexture;
    std::unique_ptr<VideoRendererTextureRGBInterface> m_arrowTexture;
    std::unique_ptr<VideoRendererTextureRGBInterface> m_zoomInIcon;
    std::unique_ptr<VideoRendererTextureRGBInterface> m_zoomOutIcon;
    QImage m_arrowImage;

    QVideoRectAnimator m_cursorRect;
    QVideoRectAnimator m_markerRect;
    QVideoValueAnimator m_markerOpacity;
    QVideoValueAnimator m_panoramaOpacity;
    QVideoValueAnimator m_zoomIcon;
    QVideoValueAnimator m_arrowOpacity;
};
