#pragma once

#include "QVideoGlCaps.h"
#include "VideoRendererFactoryInterface.h"

// The renderer factory named "OpenGL": an OpenGL renderer over the context of
// a QGLWidget. Reads KOV_GL_CAPS once, when it is made, and hands the same
// features to every renderer.
class QVideoRendererGlFactory : public VideoRendererFactoryInterface
{
    Q_DISABLE_COPY(QVideoRendererGlFactory)

public:
    QVideoRendererGlFactory();

    QString name() override;
    // Null for a widget that is not a QGLWidget.
    VideoRendererInterface* create(QWidget* widget) override;
    QVideoGlCaps caps() const { return m_caps; }

private:
    QVideoGlCaps m_caps;
};
