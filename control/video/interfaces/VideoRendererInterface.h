#pragma once

#include <QtPlugin>

class QColor;
class QPoint;
class QPointF;
class QRect;
class QRectF;
class QSize;
class VideoRendererTextureRGBInterface;
class VideoRendererTextureYUVInterface;

// The drawing surface of one video display: clears the picture, hands out the
// textures the layers upload pictures into, and draws untextured lines and
// rectangles for overlays. Coordinates are pixels of the viewport, y growing
// downwards. Every operation runs in the display thread.
class VideoRendererInterface
{
public:
    virtual ~VideoRendererInterface() = default;

    // Starts drawing: clears, enables texturing and alpha blending and
    // prepares the YUV program where the GL has shaders.
    virtual void begin() = 0;
    // A new texture of that picture size; the caller owns it.
    virtual VideoRendererTextureRGBInterface* createTextureRGB(int width, int height) = 0;
    // Null without shader support; the caller owns it.
    virtual VideoRendererTextureYUVInterface* createTextureYUV(int width, int height) = 0;
    virtual bool supportsShaders() = 0;
    // Clears to the colour with alpha 0, whatever the colour's alpha.
    virtual void clear(const QColor& color) = 0;
    virtual void drawLine(const QPointF& from, const QPointF& to, const QColor& color) = 0;
    virtual void drawLine(const QPoint& from, const QPoint& to, const QColor& color) = 0;
    // Blended by the colour's alpha.
    virtual void fillRect(const QRectF& rect, const QColor& color) = 0;
    virtual void fillRect(const QRect& rect, const QColor& color) = 0;
    // The outline.
    virtual void drawRect(const QRectF& rect, const QColor& color) = 0;
    virtual void drawRect(const QRect& rect, const QColor& color) = 0;
    virtual QSize size() = 0;
    virtual void resize(const QSize& size) = 0;
    // Shows what was drawn since the last present.
    virtual void present() = 0;
    // Releases the surface when the display stops.
    virtual void doneCurrent() = 0;
    // Hands what was drawn since the last present to the GL at once, so that
    // it is rendered while the display waits for its next tick and that
    // tick's present only has to show it.
    virtual void flush() = 0;
};

Q_DECLARE_INTERFACE(VideoRendererInterface, "com.ordex.Kov.VideoRendererInterface/1.0")
