/*
 * Passes a readback request and its picture between the test thread and the display thread. grab
 * sets the flag under the display's mutex and asks for a redraw. paint reads the back buffer once
 * and clears the flag. grab then polls the image under the same mutex.
 */
#include "TestReadbackLayer.h"

#include "QVideoRedraw.h"
#include "TestGlReadback.h"
#include "VideoDisplayInterfaceEx.h"

#include <QMutexLocker>
#include <QTest>

void TestReadbackLayer::paint()
{
    // Most refreshes skip the readback; only a pending request pays for glReadPixels.
    if (!m_wanted)
        return;
    m_image = readBackBuffer(m_size);
    m_wanted = false;
}

QImage TestReadbackLayer::grab(VideoDisplayInterfaceEx* display)
{
    {
        QMutexLocker lock(display->mutex());
        // Cleared so that a picture left by an earlier grab is never taken as this one.
        m_image = QImage();
        m_wanted = true;
    }
    // A display whose picture stands still draws nothing by itself.
    QVideoRedraw::requestFor(display->animationClock());
    QImage image;
    const bool read = QTest::qWaitFor(
        [&] {
            QMutexLocker lock(display->mutex());
            image = m_image;
            return !image.isNull();
        },
        10000);
    // qWaitFor is false on timeout, so the caller gets a null image.
    return read ? image : QImage();
}

bool TestReadbackLayer::grabUntil(VideoDisplayInterfaceEx* display, QImage& image,
                                  const std::function<bool(const QImage&)>& shows, int timeout)
{
    return QTest::qWaitFor(
        [&] {
            // Every attempt is a full grab, so each check sees a new refresh and not a stored
            // picture.
            image = grab(display);
            return !image.isNull() && shows(image);
        },
        timeout);
}
