/*
 * Blends YUV 4:2:0 tiles into a panorama as a weighted average per pixel. add converts each tile
 * pixel to RGB and mixes it into the stored colour in proportion to its weight against the weights
 * already summed there; render writes the result as 32-bit pixels. The weight is largest in the
 * middle of a tile and falls toward its edges, so overlapping tiles meet smoothly. Columns wrap
 * around the panorama's width, and rows outside it are skipped.
 */
#include "QPtzPanoramaCreator.h"

#include <algorithm>
#include <climits>

namespace {

// Weight of a picture pixel: the square of its distance (counted from 1) to
// the picture's nearest edge; the middle row or column of an odd size has 0.
int edgeDistance(int index, int size)
{
    // Size 5 gives 1, 2, 0, 2, 1 for indices 0 to 4; size 4 gives 1, 2, 2, 1.
    const int half = size / 2;
    if (index < half)
        return index + 1;
    if (index >= size - half)
        return size - index;
    return 0;
}

quint8 blend(quint8 old, int sum, int value, int weight)
{
    // The stored value stands for weight sum and the new value adds weight: old 100 with sum 4 and
    // value 200 with weight 1 gives 120. Results outside 0..255, which the conversion can give,
    // are clamped.
    const double total = double(sum) + double(weight);
    const double mixed = double(old) * double(sum) / total + double(value) * double(weight) / total;
    return quint8(std::clamp(mixed, 0.0, 255.0));
}

} // namespace

int QPtzPanoramaCreator::pixelCount(int width, int height)
{
    // The buffer of 32-bit pixels is counted in an int (bufferSize).
    const qint64 pixels = qint64(width) * qint64(height);
    // Example: 65536 x 8192 is 536870912 pixels, one more than INT_MAX / 4, so it gives 0.
    return pixels > 0 && pixels <= qint64(INT_MAX) / 4 ? int(pixels) : 0;
}

QPtzPanoramaCreator::QPtzPanoramaCreator(int width, int height)
    : m_width(qMax(0, width))
    , m_height(qMax(0, height))
    , m_pixelCount(pixelCount(m_width, m_height))
{
    // A size whose buffer an int cannot count blends nothing.
    if (m_pixelCount == 0)
        m_width = m_height = 0;
    // Every pixel starts black with weight 0, so the first picture on a pixel replaces it fully.
    m_red.fill('\0', m_pixelCount);
    m_green.fill('\0', m_pixelCount);
    m_blue.fill('\0', m_pixelCount);
    m_weights.fill(0, m_pixelCount);
}

QPtzPanoramaCreator::~QPtzPanoramaCreator() = default;

void QPtzPanoramaCreator::add(const uchar* planeY, const uchar* planeU, const uchar* planeV, int strideY,
                              int strideUV, int height, int x, int y)
{
    if (!planeY || !planeU || !planeV || strideY <= 0 || strideUV <= 0 || height <= 0 || m_pixelCount == 0)
        return;
    // The tile's width is taken from its Y stride.
    const int tileWidth = strideY;
    const int tileHeight = height;
    // Rows below the panorama are cut here; rows above it are skipped one by one further down.
    const int rowLimit = qMin(m_height - y, tileHeight);
    uchar* red = reinterpret_cast<uchar*>(m_red.data());
    uchar* green = reinterpret_cast<uchar*>(m_green.data());
    uchar* blue = reinterpret_cast<uchar*>(m_blue.data());
    int* weights = m_weights.data();
    // Rows go in pairs, and each pair shares one row of U and V.
    for (int r = 0; r < rowLimit; r += 2) {
        const uchar* rowU = planeU + (r / 2) * strideUV;
        const uchar* rowV = planeV + (r / 2) * strideUV;
        for (int rr = r; rr < r + 2 && rr < rowLimit; ++rr) {
            const int targetRow = y + rr;
            if (targetRow < 0)
                continue;
            const int rowDistance = edgeDistance(rr, tileHeight);
            const uchar* rowY = planeY + rr * strideY;
            for (int c = 0; c < tileWidth; ++c) {
                const int distance = qMin(rowDistance, edgeDistance(c, tileWidth));
                const int weight = distance * distance;
                // Weight 0 leaves out the middle row or column of an odd-sized tile.
                if (weight == 0)
                    continue;
                const double v = rowY[c];
                const double cb = double(rowU[c / 2]) - 128.0;
                const double cr = double(rowV[c / 2]) - 128.0;
                // The usual full-range YCbCr to RGB conversion, with chroma centred on 128.
                const int newRed = int(v + 1.402 * cr);
                const int newGreen = int(v - 0.34414 * cb - 0.71414 * cr);
                const int newBlue = int(v + 1.772 * cb);
                // Example: width 1000, x -30 and c 10 give -20 % 1000 = -20, which moves to column
                // 980.
                int column = (x + c) % m_width;
                if (column < 0)
                    column += m_width;
                const int i = targetRow * m_width + column;
                const int sum = weights[i];
                red[i] = blend(red[i], sum, newRed, weight);
                green[i] = blend(green[i], sum, newGreen, weight);
                blue[i] = blend(blue[i], sum, newBlue, weight);
                weights[i] = sum + weight;
            }
        }
    }
}

int QPtzPanoramaCreator::bufferSize()
{
    return m_pixelCount * 4;
}

int QPtzPanoramaCreator::render(uchar* destination, int length)
{
    if (!destination || length <= 0)
        return 0;
    // Only whole pixels that fit are written: a 10-byte buffer takes 2 pixels and returns 8.
    const int pixels = qMin(m_pixelCount, length / 4);
    for (int i = 0; i < pixels; ++i) {
        // Byte order blue, green, red, then an opaque alpha.
        uchar* out = destination + 4 * i;
        out[0] = uchar(m_blue.at(i));
        out[1] = uchar(m_green.at(i));
        out[2] = uchar(m_red.at(i));
        out[3] = 255;
    }
    return pixels * 4;
}
