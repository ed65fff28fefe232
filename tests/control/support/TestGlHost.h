#pragma once

#include <QGLWidget>

// A GL widget that hosts a renderer the way a grid view does: its context is
// handed to the display thread, so the widget itself never draws nor makes
// the context current on its own paint and resize events.
class TestGlHost : public QGLWidget
{
public:
    explicit TestGlHost(const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
