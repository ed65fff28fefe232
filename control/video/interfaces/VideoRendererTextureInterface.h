#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QtPlugin>

// A picture held by the renderer, drawn as a quad with an opacity from 0 to
// 1. Created by a renderer, owned and deleted by its layer in the display
// thread. Every draw answers true when the GL reported no error.
class VideoRendererTextureInterface
{
public:
    virtual ~VideoRendererTextureInterface() = default;

    // At the position, at the picture's size.
    virtual bool draw(const QPointF& pos, double opacity) { return draw(QRectF(pos, QSizeF(imageSize())), opacity); }
    virtual bool draw(const QPoint& pos, double opacity) { return draw(QRect(pos, imageSize()), opacity); }
    // Stretched into the rectangle.
    virtual bool draw(const QRectF& rect, double opacity) = 0;
    virtual bool draw(const QRect& rect, double opacity) { return draw(rect.topLeft(), rect.size(), opacity); }
    virtual bool draw(const QPoint& pos, const QSize& size, double opacity)
    {
        return draw(QRectF(QPointF(pos), QSizeF(size)), opacity);
    }
    // The size of the GL storage, fixed for the texture's life.
    virtual QSize textureSize() = 0;
    // The size of the picture last uploaded (at first the size asked for).
    virtual QSize imageSize() = 0;
};

Q_DECLARE_INTERFACE(VideoRendererTextureInterface, "com.ordex.Kov.VideoRendererTextureInterface/1.0")
