#pragma once

#include "VideoRendererTextureInterface.h"

class QImage;

// A 32-bit RGBA texture.
class VideoRendererTextureRGBInterface : public VideoRendererTextureInterface
{
public:
    // The image, converted to 32-bit ARGB when it is in another format.
    virtual bool upload(const QImage& image) = 0;
    // Rows of 4-byte pixels, bytes red, green, blue, alpha, bytesPerLine apart.
    virtual bool uploadRaw(const char* rgba, int bytesPerLine, const QSize& size) = 0;
};

Q_DECLARE_INTERFACE(VideoRendererTextureRGBInterface, "com.ordex.Kov.VideoRendererTextureRGBInterface/1.0")
