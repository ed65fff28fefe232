#include "QVideoRendererGlTextureRGB.h"

#include "QVideoRendererGl.h"

#include <QImage>

QVideoRendererGlTextureRGB::QVideoRendererGlTextureRGB(QVideoRendererGl* renderer, const QSize& size)
    : m_renderer(renderer)
    , m_imageSize(size)
{
    if (!m_renderer->makeCurrent())
        return;
    m_textureSize = m_renderer->storageSize(size);
    // Errors raised before are reported, not taken for this texture's.
    m_renderer->collectErrors();
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    m_renderer->allocateTexture(GL_RGBA, GL_RGBA, m_textureSize);
    // Storage the GL could not give is known now, once per texture, rather
    // than at every upload.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &m_texture);
        m_textureSize = QSize();
        return;
    }
    m_created = true;
}

QVideoRendererGlTextureRGB::~QVideoRendererGlTextureRGB()
{
    if (m_created && m_renderer->makeCurrent())
        glDeleteTextures(1, &m_texture);
    m_created = false;
}

bool QVideoRendererGlTextureRGB::draw(const QRectF& rect, double opacity)
{
    return drawCrop(rect, QRectF(QPointF(0, 0), QSizeF(m_imageSize)), opacity);
}

bool QVideoRendererGlTextureRGB::drawCrop(const QRectF& rect, const QRectF& crop, double opacity)
{
    if (!m_created || m_textureSize.isEmpty() || !m_renderer->makeCurrent())
        return false;
    const QRectF part = QVideoRendererGl::cropCoordinates(crop, m_imageSize, m_textureSize);
    if (part.isEmpty())
        return false;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    m_renderer->drawTexturedQuad(rect, part, opacity);
    return true;
}

QSize QVideoRendererGlTextureRGB::textureSize()
{
    return m_textureSize;
}

QSize QVideoRendererGlTextureRGB::imageSize()
{
    return m_imageSize;
}

bool QVideoRendererGlTextureRGB::upload(const QImage& image)
{
    if (image.isNull())
        return false;
    // 32-bit ARGB lies in memory as blue, green, red, alpha.
    const QImage argb = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    return uploadBytes(argb.constBits(), int(argb.bytesPerLine()), argb.size(), GL_BGRA);
}

bool QVideoRendererGlTextureRGB::uploadRaw(const char* rgba, int bytesPerLine, const QSize& size)
{
    return uploadBytes(rgba, bytesPerLine, size, GL_RGBA);
}

bool QVideoRendererGlTextureRGB::uploadBytes(const void* data, int bytesPerLine, const QSize& size, GLenum format)
{
    if (!m_created || !m_renderer->makeCurrent())
        return false;
    if (!data || bytesPerLine == 0)
        return false;
    m_imageSize = size;
    const qint64 rowBytes = 4 * qint64(size.width());
    if (size.width() < 0 || size.height() < 0 || bytesPerLine < rowBytes)
        return false;
    // Never beyond the storage: the GL would refuse the write and leave its
    // error for the next caller.
    if (size.width() > m_textureSize.width() || size.height() > m_textureSize.height())
        return false;
    int alignment = 1;
    for (int candidate : {8, 4, 2}) {
        if (bytesPerLine % candidate == 0) {
            alignment = candidate;
            break;
        }
    }
    // Rows the alignment does not account for are read through the row
    // length, in whole pixels; a stride that is no whole number of pixels is
    // refused rather than drawn skewed.
    int rowLength = 0;
    if ((rowBytes + alignment - 1) / alignment * alignment != bytesPerLine) {
        if (bytesPerLine % 4 != 0)
            return false;
        rowLength = bytesPerLine / 4;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.width(), size.height(), format, GL_UNSIGNED_BYTE, data);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return true;
}
