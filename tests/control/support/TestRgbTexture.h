#pragma once

#include "VideoRendererTextureRGBInterface.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>

// An RGB texture without GL that keeps what was uploaded into it, for tests
// of the parts that fill textures.
class TestRgbTexture : public VideoRendererTextureRGBInterface
{
public:
    explicit TestRgbTexture(const QSize& storage) : m_storage(storage), m_image(storage) {}
    // Power-of-two storage holds a smaller picture.
    TestRgbTexture(const QSize& storage, const QSize& image) : m_storage(storage), m_image(image) {}

    bool draw(const QRectF&, double) override { return true; }
    QSize textureSize() override { return m_storage; }
    QSize imageSize() override { return m_image; }
    bool upload(const QImage& image) override
    {
        images << image.convertToFormat(QImage::Format_ARGB32);
        m_image = image.size();
        return true;
    }
    bool uploadRaw(const char* rgba, int bytesPerLine, const QSize& size) override
    {
        raw = QByteArray(rgba, bytesPerLine * size.height());
        rawBytesPerLine = bytesPerLine;
        m_image = size;
        return true;
    }

    // The raw upload's pixel as red, green, blue, alpha.
    QColor rawPixel(int x, int y) const
    {
        const auto* p = reinterpret_cast<const uchar*>(raw.constData()) + y * rawBytesPerLine + 4 * x;
        return QColor(p[0], p[1], p[2], p[3]);
    }

    QList<QImage> images;
    QByteArray raw;
    int rawBytesPerLine = 0;

private:
    QSize m_storage;
    QSize m_image;
};
