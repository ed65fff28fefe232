/*
 * grab sets a request flag under the display's mutex; the next paint reads the back buffer into
 * m_image and clears the flag, while grab polls for that picture for up to 3 s.
 */
#include "ReadbackLayer.h"

#include "TestGlReadback.h"
#include "VideoDisplayInterfaceEx.h"

#include <QMutexLocker>

void ReadbackLayer::paint()
{
    if (!m_wanted)
        return;
    m_image = readBackBuffer(m_size);
    m_wanted = false;
}

QImage ReadbackLayer::grab(VideoDisplayInterfaceEx* display)
{
    {
        QMutexLocker lock(display->mutex());
        // Clearing the old picture first means the wait below returns only a picture painted after
        // this request.
        m_image = QImage();
        m_wanted = true;
    }
    QImage image;
    const bool read = QTest::qWaitFor(
        [&] {
            QMutexLocker lock(display->mutex());
            image = m_image;
            return !image.isNull();
        },
        3000);
    return read ? image : QImage();
}
