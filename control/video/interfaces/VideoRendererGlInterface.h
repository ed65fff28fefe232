#pragma once

#include "VideoRendererInterface.h"

class QGLContext;

// The OpenGL renderer: a renderer over the GL context of its widget.
class VideoRendererGlInterface : public VideoRendererInterface
{
public:
    virtual QGLContext* context() = 0;
};

Q_DECLARE_INTERFACE(VideoRendererGlInterface, "com.ordex.Kov.VideoRendererGlInterface/1.0")
