#pragma once

#include "VideoRendererTextureInterface.h"

class IfFrame;

// Three luminance planes of a YUV 4:2:0 picture, drawn through the renderer's
// YUV shader.
class VideoRendererTextureYUVInterface : public VideoRendererTextureInterface
{
public:
    // A picture frame of core (format 0) no larger than the storage.
    virtual bool upload(IfFrame* frame) = 0;
};

Q_DECLARE_INTERFACE(VideoRendererTextureYUVInterface, "com.ordex.Kov.VideoRendererTextureYUVInterface/1.0")
