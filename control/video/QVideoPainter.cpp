#include "QVideoPainter.h"

#include "VideoRendererTextureRGBInterface.h"

#include <QColor>

QVideoPainter::QVideoPainter() = default;

QVideoPainter::QVideoPainter(VideoRendererTextureRGBInterface* texture)
{
    begin(texture);
}

QVideoPainter::~QVideoPainter()
{
    end();
}

void QVideoPainter::begin(VideoRendererTextureRGBInterface* texture)
{
    end();
    if (!texture)
        return;
    m_texture = texture;
    // The picture's size, not the storage's: with power-of-two storage the
    // texture draws only its picture part, where the painting must be.
    m_image = QImage(texture->imageSize(), QImage::Format_ARGB32);
    m_image.fill(Qt::transparent);
    m_painter.begin(&m_image);
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

void QVideoPainter::end()
{
    if (!m_texture)
        return;
    m_painter.end();
    m_texture->upload(m_image);
    m_texture = nullptr;
}

void QVideoPainter::fill(const QColor& color)
{
    if (!m_painter.isActive()) {
        m_image.fill(color);
        return;
    }
    // Through the painter, which paints into this very buffer.
    m_painter.save();
    m_painter.setCompositionMode(QPainter::CompositionMode_Source);
    m_painter.fillRect(m_image.rect(), color);
    m_painter.restore();
}

QImage QVideoPainter::image() const
{
    // A deep copy: a shared one would keep changing while painting goes on.
    return m_image.copy();
}
