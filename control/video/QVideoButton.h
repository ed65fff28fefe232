#pragma once

#include "QVideoRectAnimator.h"
#include "QVideoValueAnimator.h"

#include <QMutex>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QEvent;
class QVideoButtonObserver;
class VideoRendererInterface;
class VideoRendererTextureRGBInterface;

// A small button drawn into the video picture as a texture: normal, hovered
// and pressed show as animated opacity and, while pressed, a slightly larger
// rectangle. Mouse events come from the GUI thread, painting and the
// deactivation of a repaint from the display thread: every state change is
// decided under the one mutex, so a held press ends exactly once. Observer
// calls and tool tips always happen in the GUI thread: those caused
// elsewhere are posted there.
class QVideoButton
{
    Q_DISABLE_COPY(QVideoButton)

public:
    QVideoButton();
    QVideoButton(QVideoButtonObserver* observer, int id, const QSize& size, const qint64* clock,
                 VideoRendererInterface* renderer);
    virtual ~QVideoButton();

    // The texture comes from the renderer (none without one).
    void init(QVideoButtonObserver* observer, int id, const QSize& size, const qint64* clock,
              VideoRendererInterface* renderer);
    void releaseTexture();

    void setPos(const QPoint& pos);
    void setGeometry(const QPoint& pos, const QSize& size);
    void setOpacities(double pressed, double hovered, double normal);
    void setToolTip(const QString& toolTip);
    void setActive(bool active);
    void setPressed(bool pressed);
    void setHovered(bool hovered);
    // Mouse handling; true when the button takes the event.
    bool event(QEvent* event);
    // Display thread, every tick.
    void paint();

    int id() const { return m_id; }
    bool isActive() const;
    bool isPressed() const;
    bool isHovered() const;
    QPoint pos() const;
    QSize size() const;
    QString toolTip() const;
    // For the owner's painting.
    VideoRendererTextureRGBInterface* texture() const { return m_texture.get(); }
    // Where the animations head.
    double targetOpacity() const { return m_opacity.target(); }
    QRectF targetRect() const { return m_rect.target(); }
    double opacity();
    QRectF rect();

private:
    // With the mutex held.
    void updateState();
    void tellObserver(bool pressed);
    void showToolTip(bool show, const QString& text);
    // In the GUI thread: at once there, else posted, and dropped when the
    // button is gone by then.
    void inGuiThread(std::function<void()> work);

    mutable QMutex m_mutex;
    int m_id = 0;
    bool m_active = false;
    bool m_pressed = false;
    bool m_hovered = false;
    QPoint m_pos;
    QSize m_size;
    QString m_toolTip;
    int m_pressedMargin = 2;
    int m_hoveredMargin = 0;
    int m_normalMargin = 0;
    double m_pressedOpacity = 1.0;
    double m_hoveredOpacity = 0.8;
    double m_normalOpacity = 0.4;
    const qint64* m_clock = nullptr;
    QVideoValueAnimator m_opacity;
    QVideoRectAnimator m_rect;
    VideoRendererInterface* m_renderer = nullptr;
    std::unique_ptr<VideoRendererTextureRGBInterface> m_texture;
    QVideoButtonObserver* m_observer = nullptr;
    std::shared_ptr<QVideoButton*> m_self;
};
