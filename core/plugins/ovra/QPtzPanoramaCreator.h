#pragma once

#include "IfPtzPanoramaCreator.h"

#include <QByteArray>
#include <QVector>

// The blend of a panorama's pictures: per pixel the red, green and blue
// values and the sum of the weights that went into them.
class QPtzPanoramaCreator final : public IfPtzPanoramaCreator
{
    Q_DISABLE_COPY(QPtzPanoramaCreator)

public:
    QPtzPanoramaCreator(int width, int height);
    ~QPtzPanoramaCreator() override;

    void add(const uchar* planeY, const uchar* planeU, const uchar* planeV, int strideY, int strideUV, int height,
             int x, int y) override;
    int bufferSize() override;
    int render(uchar* destination, int length) override;

    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    // width x height, or 0 when its buffer would not fit an int's count.
    static int pixelCount(int width, int height);

    QByteArray m_red;
    QByteArray m_green;
    QByteArray m_blue;
    QVector<int> m_weights;
    int m_width;
    int m_height;
    int m_pixelCount;
};
