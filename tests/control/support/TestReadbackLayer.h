#pragma once

#include "TestLayoutSettings.h"
#include "TestVideoLayer.h"

#include <QImage>
#include <QSize>

#include <functional>

class VideoDisplayInterfaceEx;

// A layer that reads the display's back buffer at the next refresh after a
// test asks, once the layers below it drew.
class TestReadbackLayer : public TestVideoLayer
{
public:
    explicit TestReadbackLayer(const QSize& size) : m_size(size) {}
    void paint() override;

    // The picture of the next refresh; null when none came in 3 seconds.
    QImage grab(VideoDisplayInterfaceEx* display);
    // Grabs until a picture satisfies `shows`; that picture, else the last.
    bool grabUntil(VideoDisplayInterfaceEx* display, QImage& image, const std::function<bool(const QImage&)>& shows,
                   int timeout);

private:
    QSize m_size;
    bool m_wanted = false;
    QImage m_image;
};

// Layout settings of four one-cell areas in a 2 x 2 grid.
class TestGrid2x2 : public TestLayoutSettings
{
public:
    TestGrid2x2() : TestLayoutSettings(4) {}
    void gridData(QSize& size, QList<QRect>& rects) override
    {
        size = QSize(2, 2);
        rects = {QRect(0, 0, 1, 1), QRect(1, 0, 1, 1), QRect(0, 1, 1, 1), QRect(1, 1, 1, 1)};
    }
};
