#pragma once

#include "QVideoRendererGlTextureCrop.h"
#include "VideoRendererTextureRGBInterface.h"

#include <QObject>
#include <QtGui/qopengl.h>

class QVideoRendererGl;

// One 32-bit RGBA texture of the OpenGL renderer, filled from a QImage or
// from a raw buffer. Made, used and deleted in the display thread.
class QVideoRendererGlTextureRGB : public QObject,
                                   public VideoRendererTextureRGBInterface,
                                   public QVideoRendererGlTextureCrop
{
    Q_OBJECT
    Q_INTERFACES(VideoRendererTextureInterface VideoRendererTextureRGBInterface)
    Q_DISABLE_COPY(QVideoRendererGlTextureRGB)

public:
    QVideoRendererGlTextureRGB(QVideoRendererGl* renderer, const QSize& size);
    ~QVideoRendererGlTextureRGB() override;

    using VideoRendererTextureInterface::draw;
    bool draw(const QRectF& rect, double opacity) override;
    bool drawCrop(const QRectF& rect, const QRectF& crop, double opacity) override;
    QSize textureSize() override;
    QSize imageSize() override;
    bool upload(const QImage& image) override;
    bool uploadRaw(const char* rgba, int bytesPerLine, const QSize& size) override;

private:
    // Both uploads end here, with the bytes' order as format.
    bool uploadBytes(const void* data, int bytesPerLine, const QSize& size, GLenum format);

    QVideoRendererGl* m_renderer;
    QSize m_imageSize;
    QSize m_textureSize;
    GLuint m_texture = 0;
    bool m_created = false;
};
