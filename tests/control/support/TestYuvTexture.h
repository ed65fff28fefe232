/*
 * Stands in for a YUV texture. Its storage size is fixed at construction. Each upload sets the
 * image size from the frame's meta and appends that size with the frame's first plane-0 byte to
 * uploads, so tests can see which frames arrived.
 */
#pragma once

#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfFrameRaw.h"
#include "VideoRendererTextureYUVInterface.h"

#include <QList>

// A YUV texture without GL that notes the frames uploaded into it.
class TestYuvTexture : public VideoRendererTextureYUVInterface
{
public:
    struct Upload
    {
        QSize size;
        int firstLuma;   // the top-left Y byte
    };

    explicit TestYuvTexture(const QSize& storage) : m_storage(storage), m_image(storage) {}

    bool draw(const QRectF&, double) override { return true; }
    QSize textureSize() override { return m_storage; }
    QSize imageSize() override { return m_image; }
    bool upload(IfFrame* frame) override
    {
        m_image = QSize(frame->meta()->width(), frame->meta()->height());
        uploads.append({m_image, frame->data()[frame->raw()->offset(0)]});
        return true;
    }

    QList<Upload> uploads;

private:
    QSize m_storage;
    QSize m_image;
};
