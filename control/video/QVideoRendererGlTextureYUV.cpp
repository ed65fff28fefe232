#include "QVideoRendererGlTextureYUV.h"

#include "QFramePlanes.h"
#include "QVideoRendererGl.h"

namespace {

// About one picture pixel per screen pixel. The picture's last row and
// column are left out of what is drawn, so a picture of the cell's size is
// drawn two pixels larger.
bool yuvTextureAbout1To1(const QSizeF& rect, const QSizeF& crop)
{
    return qAbs(rect.width() - crop.width()) <= 2.0 && qAbs(rect.height() - crop.height()) <= 2.0;
}

} // namespace

QVideoRendererGlTextureYUV::QVideoRendererGlTextureYUV(QVideoRendererGl* renderer, const QSize& size)
    : m_renderer(renderer)
    , m_imageSize(size)
{
    if (!m_renderer->makeCurrent())
        return;
    m_textureSize = m_renderer->storageSize(size);
    // Errors raised before are reported, not taken for this texture's.
    m_renderer->collectErrors();
    glGenTextures(3, m_textures);
    for (int plane = 2; plane >= 0; --plane) {
        m_renderer->activeTexture(GL_TEXTURE0 + plane);
        glBindTexture(GL_TEXTURE_2D, m_textures[plane]);
        const QSize storage = plane == 0 ? m_textureSize : QSize(m_textureSize.width() / 2, m_textureSize.height() / 2);
        m_renderer->allocateTexture(GL_LUMINANCE, GL_LUMINANCE, storage);
    }
    // Storage the GL could not give (too large a picture, no memory) is
    // known now, once per texture, rather than at every upload.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(3, m_textures);
        m_textureSize = QSize();
        return;
    }
    m_created = true;
}

QVideoRendererGlTextureYUV::~QVideoRendererGlTextureYUV()
{
    if (m_created && m_renderer->makeCurrent())
        glDeleteTextures(3, m_textures);
}

void QVideoRendererGlTextureYUV::bindPlanes()
{
    for (int plane = 2; plane >= 0; --plane) {
        m_renderer->activeTexture(GL_TEXTURE0 + plane);
        glBindTexture(GL_TEXTURE_2D, m_textures[plane]);
    }
}

void QVideoRendererGlTextureYUV::setSampling(bool nearest)
{
    // About one picture pixel per screen pixel: the nearest one looks like a
    // blend of four and costs a software GL half as much. The half-size
    // colour planes then repeat each sample over two by two pixels, as the
    // picture was coded.
    if (nearest == m_nearest)
        return;
    m_nearest = nearest;
    const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    for (int plane = 2; plane >= 0; --plane) {
        m_renderer->activeTexture(GL_TEXTURE0 + plane);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
}

bool QVideoRendererGlTextureYUV::draw(const QRectF& rect, double opacity)
{
    return drawCrop(rect, QRectF(QPointF(0, 0), QSizeF(m_imageSize)), opacity);
}

bool QVideoRendererGlTextureYUV::drawCrop(const QRectF& rect, const QRectF& crop, double opacity)
{
    if (!m_created || m_textureSize.isEmpty() || !m_renderer->makeCurrent())
        return false;
    const QRectF part = QVideoRendererGl::cropCoordinates(crop, m_imageSize, m_textureSize);
    if (part.isEmpty())
        return false;
    glEnable(GL_TEXTURE_2D);
    m_renderer->bindYuvProgram();
    bindPlanes();
    setSampling(yuvTextureAbout1To1(rect.size(), crop.normalized().size()));
    // A picture is opaque: blending it at full opacity gives its own colours
    // and only costs a software GL a read of every pixel beneath.
    const bool opaque = opacity >= 1.0;
    if (opaque)
        glDisable(GL_BLEND);
    m_renderer->drawTexturedQuad(rect, part, opacity);
    if (opaque)
        glEnable(GL_BLEND);
    m_renderer->releaseYuvProgram();
    return true;
}

QSize QVideoRendererGlTextureYUV::textureSize()
{
    return m_textureSize;
}

QSize QVideoRendererGlTextureYUV::imageSize()
{
    return m_imageSize;
}

bool QVideoRendererGlTextureYUV::upload(IfFrame* frame)
{
    if (!m_created || !m_renderer->makeCurrent())
        return false;
    // A picture whose three planes lie inside its buffer, no larger than the
    // storage: the planes are read straight from the frame with their pitch.
    QFramePlanes planes;
    if (!planes.assign(frame))
        return false;
    const int width = planes.width();
    const int height = planes.height();
    if (width > m_textureSize.width() || height > m_textureSize.height())
        return false;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int plane = 2; plane >= 0; --plane) {
        m_renderer->activeTexture(GL_TEXTURE0 + plane);
        glBindTexture(GL_TEXTURE_2D, m_textures[plane]);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, planes.stride(plane));
        const int w = plane == 0 ? width : width / 2;
        const int h = plane == 0 ? height : height / 2;
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_LUMINANCE, GL_UNSIGNED_BYTE, planes.plane(plane));
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The last row and column (the last two of an even side) stay out of the
    // drawn picture.
    m_imageSize = QSize((width - 1) & ~1, (height - 1) & ~1);
    return true;
}
