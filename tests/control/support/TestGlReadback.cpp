#include "TestGlReadback.h"

#include <QSize>
#include <QtGui/qopengl.h>

QImage readBackBuffer(const QSize& size)
{
    QImage image(size, QImage::Format_RGBX8888);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    // GL rows run bottom up. RGBX ignores the fourth byte: a cleared picture
    // has alpha 0.
    return image.mirrored(false, true).convertToFormat(QImage::Format_RGB32);
}
