#pragma once

#include "QVideoRendererGlTextureCrop.h"
#include "VideoRendererTextureYUVInterface.h"

#include <QObject>
#include <QtGui/qopengl.h>

class QVideoRendererGl;

// A YUV 4:2:0 picture as three luminance textures, uploaded straight from a
// frame of core and drawn through the renderer's YUV shader. The chroma
// planes are half the luma plane in each direction, so all three are sampled
// at one texture coordinate, and the GL scales the planes (linear filtering)
// to the rectangle drawn. Made, used and deleted in the display thread.
class QVideoRendererGlTextureYUV : public QObject,
                                   public VideoRendererTextureYUVInterface,
                                   public QVideoRendererGlTextureCrop
{
    Q_OBJECT
    Q_INTERFACES(VideoRendererTextureInterface VideoRendererTextureYUVInterface)
    Q_DISABLE_COPY(QVideoRendererGlTextureYUV)

public:
    QVideoRendererGlTextureYUV(QVideoRendererGl* renderer, const QSize& size);
    ~QVideoRendererGlTextureYUV() override;

    using VideoRendererTextureInterface::draw;
    bool draw(const QRectF& rect, double opacity) override;
    bool drawCrop(const QRectF& rect, const QRectF& crop, double opacity) override;
    QSize textureSize() override;
    QSize imageSize() override;
    bool upload(IfFrame* frame) override;

private:
    // Planes 0 (Y), 1 (U) and 2 (V), each on the texture unit of its number.
    void bindPlanes();
    // Nearest rather than linear sampling on the bound planes.
    void setSampling(bool nearest);

    QVideoRendererGl* m_renderer;
    QSize m_imageSize;
    QSize m_textureSize;
    GLuint m_textures[3] = {0, 0, 0};
    bool m_created = false;
    bool m_nearest = false;
};
