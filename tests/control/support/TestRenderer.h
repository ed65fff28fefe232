#pragma once

#include "TestRgbTexture.h"
#include "VideoRendererInterface.h"

#include <QColor>
#include <QRectF>
#include <QSize>
#include <QVector>

class TestRenderer;

// What a layer drew: fills, outlines, lines and texture quads, in order.
struct TestDrawOp
{
    enum Kind { Fill, Outline, Line, Texture };
    Kind kind;
    QRectF rect;
    QColor color;
    double opacity = 1.0;
    const VideoRendererTextureRGBInterface* texture = nullptr;
};

// An RGB texture whose draws land in its renderer's log.
class TestLoggedTexture : public TestRgbTexture
{
public:
    TestLoggedTexture(TestRenderer* renderer, const QSize& size) : TestRgbTexture(size), m_renderer(renderer) {}
    bool draw(const QRectF& rect, double opacity) override;

private:
    TestRenderer* m_renderer;
};

// A renderer without GL that logs every drawing call, for tests of what a
// layer draws where, with which colour and opacity.
class TestRenderer : public VideoRendererInterface
{
public:
    void begin() override {}
    VideoRendererTextureRGBInterface* createTextureRGB(int width, int height) override
    {
        auto* texture = new TestLoggedTexture(this, QSize(width, height));
        textures << texture;
        return texture;
    }
    VideoRendererTextureYUVInterface* createTextureYUV(int, int) override { return nullptr; }
    bool supportsShaders() override { return false; }
    void clear(const QColor&) override {}
    void drawLine(const QPointF& from, const QPointF& to, const QColor& color) override
    {
        ops.append({TestDrawOp::Line, QRectF(from, to), color, 1.0, nullptr});
    }
    void drawLine(const QPoint& from, const QPoint& to, const QColor& color) override
    {
        drawLine(QPointF(from), QPointF(to), color);
    }
    void fillRect(const QRectF& rect, const QColor& color) override
    {
        ops.append({TestDrawOp::Fill, rect, color, 1.0, nullptr});
    }
    void fillRect(const QRect& rect, const QColor& color) override { fillRect(QRectF(rect), color); }
    void drawRect(const QRectF& rect, const QColor& color) override
    {
        ops.append({TestDrawOp::Outline, rect, color, 1.0, nullptr});
    }
    void drawRect(const QRect& rect, const QColor& color) override { drawRect(QRectF(rect), color); }
    QSize size() override { return m_size; }
    void resize(const QSize& size) override { m_size = size; }
    void present() override {}
    void doneCurrent() override {}
    void flush() override {}

    // The logged calls of one kind.
    QVector<TestDrawOp> of(TestDrawOp::Kind kind) const
    {
        QVector<TestDrawOp> out;
        for (const TestDrawOp& op : ops)
            if (op.kind == kind)
                out << op;
        return out;
    }

    QVector<TestDrawOp> ops;
    // Every texture made, in order (they may be deleted since).
    QVector<TestLoggedTexture*> textures;

private:
    QSize m_size;
};

inline bool TestLoggedTexture::draw(const QRectF& rect, double opacity)
{
    m_renderer->ops.append({TestDrawOp::Texture, rect, QColor(), opacity, this});
    return true;
}
