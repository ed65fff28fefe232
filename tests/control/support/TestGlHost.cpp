/*
 * Fixes the host's size, turns off automatic swaps and ignores paint and resize.
 */
#include "TestGlHost.h"

TestGlHost::TestGlHost(const QSize& size)
{
    setAutoBufferSwap(false);
    setFixedSize(size);
}

void TestGlHost::paintEvent(QPaintEvent*)
{
}

void TestGlHost::resizeEvent(QResizeEvent*)
{
}
