#pragma once

#include <QImage>
#include <QPainter>

class QColor;
class VideoRendererTextureRGBInterface;

// Paints with a QPainter into an RGB texture: begin gives a transparent
// 32-bit ARGB picture of the texture's size, end uploads it. A painter used
// as a local variable uploads when it goes out of scope.
class QVideoPainter
{
    Q_DISABLE_COPY(QVideoPainter)

public:
    QVideoPainter();
    explicit QVideoPainter(VideoRendererTextureRGBInterface* texture);
    virtual ~QVideoPainter();

    // Ends a painting still open first; a null texture opens nothing.
    void begin(VideoRendererTextureRGBInterface* texture);
    // Uploads the picture into the texture and forgets the texture.
    void end();
    // The whole picture in one colour, alpha included.
    void fill(const QColor& color);
    // Antialiased, text antialiased and smoothly transformed pixmaps.
    QPainter& painter() { return m_painter; }
    // A copy of the picture as it is now.
    QImage image() const;

private:
    QPainter m_painter;
    QImage m_image;
    VideoRendererTextureRGBInterface* m_texture = nullptr;
};
