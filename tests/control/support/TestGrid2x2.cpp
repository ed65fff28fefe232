/*
 * Answers a fixed 2x2 grid of one-cell areas in row order, and stores and announces zooms.
 */
#include "TestGrid2x2.h"

void TestGrid2x2::gridData(QSize& size, QList<QRect>& rects)
{
    size = QSize(2, 2);
    rects = {QRect(0, 0, 1, 1), QRect(1, 0, 1, 1), QRect(0, 1, 1, 1), QRect(1, 1, 1, 1)};
}

void TestGrid2x2::setZoom(int area, const QRect& zoom)
{
    TestLayoutSettings::setZoom(area, zoom.normalized());
    // Reads back the stored zoom, so an empty rectangle is sent as the 10000 x 10000 whole
    // picture.
    emit zoomChanged(area, TestLayoutSettings::zoom(area));
}
