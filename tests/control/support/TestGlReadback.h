#pragma once

#include <QImage>

class QSize;

// The back buffer of the GL context current in the calling thread (the
// display thread while a display runs), read after drawing and before the
// picture is presented: the bottom-left `size` pixels of the viewport, top
// row first, alpha ignored.
QImage readBackBuffer(const QSize& size);
