#pragma once

class QRectF;

// A texture of the OpenGL renderer that draws a part of its picture, so that
// a zoomed cell is cut out and scaled by the GL when drawn rather than by a
// scaled copy of every picture.
class QVideoRendererGlTextureCrop
{
public:
    virtual ~QVideoRendererGlTextureCrop() = default;

    // The part `crop` of the picture last uploaded, in its pixels, stretched
    // into the pixel rectangle; the part is limited to the picture first.
    // False when nothing is left of it or the texture has no storage.
    virtual bool drawCrop(const QRectF& rect, const QRectF& crop, double opacity) = 0;
};
