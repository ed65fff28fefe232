#pragma once

#include "TestGrid2x2.h"
#include "TestVideoLayer.h"

#include <QImage>
#include <QSize>

#include <functional>

class VideoDisplayInterfaceEx;

// A layer that reads the display's back buffer at the next refresh after a
// test asks, once the layers below it drew; the asking makes that refresh
// draw.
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
