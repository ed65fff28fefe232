#pragma once

#include "TestVideoLayer.h"

#include <QImage>
#include <QSize>
#include <QTest>

class VideoDisplayInterfaceEx;

// A top layer that reads the display's back buffer once asked, after the
// layers below drew: the picture exactly as the next present shows it.
class ReadbackLayer : public TestVideoLayer
{
public:
    explicit ReadbackLayer(const QSize& size) : m_size(size) {}

    void paint() override;

    // The next picture drawn; null when none came within 3 s.
    QImage grab(VideoDisplayInterfaceEx* display);

    // Grabs until a picture satisfies `shows`; that picture, else the last.
    template <class F>
    bool grabUntil(VideoDisplayInterfaceEx* display, QImage& image, F shows, int timeout)
    {
        return QTest::qWaitFor(
            [&] {
                image = grab(display);
                return !image.isNull() && shows(image);
            },
            timeout);
    }

private:
    const QSize m_size;
    // Both under the display's mutex.
    bool m_wanted = false;
    QImage m_image;
};
