#pragma once

#include "QVideoGlCaps.h"
#include "VideoRendererGlInterface.h"

#include <QByteArray>
#include <QGLFunctions>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSize>

#include <memory>

class QGLShader;
class QGLShaderProgram;
class QThread;

// The OpenGL renderer of a video display: draws with immediate-mode OpenGL
// into the GL context of the hosting widget, from the display thread. One
// thread draws for every display, each with its own context, so every
// operation first makes sure its own context is current; the context is made
// current only when another one took the thread since, which is once per
// tick while several displays draw. Between the display's start and stop
// only the display thread may do so; doneCurrent hands the context back to
// the thread that made the renderer. GL errors are collected once per tick,
// when the drawing is presented, not after every draw and upload.
class QVideoRendererGl : public QObject, public QGLFunctions, public VideoRendererGlInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoRendererInterface VideoRendererGlInterface)
    Q_DISABLE_COPY(QVideoRendererGl)

public:
    // The widget is not used.
    QVideoRendererGl(QGLContext* context, QObject* widget, const QVideoGlCaps& caps = QVideoGlCaps());
    // For tests: a fragment shader source of their own in place of the YUV one.
    QVideoRendererGl(QGLContext* context, QObject* widget, const QVideoGlCaps& caps, const QByteArray& fragmentSource);
    // Deletes the program and shaders: at once where the context is at home
    // (after doneCurrent), else Qt frees them when the context is next used.
    ~QVideoRendererGl() override;

    void begin() override;
    VideoRendererTextureRGBInterface* createTextureRGB(int width, int height) override;
    VideoRendererTextureYUVInterface* createTextureYUV(int width, int height) override;
    bool supportsShaders() override;
    void clear(const QColor& color) override;
    void drawLine(const QPointF& from, const QPointF& to, const QColor& color) override;
    void drawLine(const QPoint& from, const QPoint& to, const QColor& color) override;
    void fillRect(const QRectF& rect, const QColor& color) override;
    void fillRect(const QRect& rect, const QColor& color) override;
    void drawRect(const QRectF& rect, const QColor& color) override;
    void drawRect(const QRect& rect, const QColor& color) override;
    QSize size() override;
    void resize(const QSize& size) override;
    void present() override;
    void doneCurrent() override;
    void flush() override;
    QGLContext* context() override;

    // For the textures. Each makes sure the context is current first.
    // False without a usable context; nothing may be drawn then.
    bool makeCurrent();
    bool hasNpotTextures();
    // The samplers' texture units were set once, when the program was built.
    void bindYuvProgram();
    void releaseYuvProgram();
    // GL_TEXTURE0 + n.
    void activeTexture(GLenum unit);
    // The storage a texture of that picture size gets: the size itself, or
    // each side rounded up to a power of two where the GL needs that.
    QSize storageSize(const QSize& size);
    // Linear filtering, edges clamped, storage of that size for the texture
    // bound to the active unit.
    void allocateTexture(GLint internalFormat, GLenum format, const QSize& size);
    // A textured quad over the pixel rectangle, texture coordinates from
    // (0, 0) at the top left to (u, v) at the bottom right; leaves texturing
    // disabled.
    void drawTexturedQuad(const QRectF& rect, double u, double v, double opacity);
    // The same with the texture coordinates of `part` (in storage units,
    // 0 to 1) at the rectangle's corners.
    void drawTexturedQuad(const QRectF& rect, const QRectF& part, double opacity);
    // The texture coordinates (0 to 1 of the storage) of the part `crop` of
    // a picture, in its pixels, limited to the picture; empty when nothing
    // is left.
    static QRectF cropCoordinates(const QRectF& crop, const QSize& image, const QSize& storage);
    // The GL errors raised since the last call, each one reported the first
    // time it shows; true when there were none. Called once per tick.
    bool collectErrors();

private:
    bool hasShaderHardware();
    // Once per renderer; false from then on when a stage failed.
    bool buildProgram();
    // The sampler uniforms, looked up once after linking, on their units.
    void setYuvTextureUnits();
    // Whether the context is current in this thread, on the widget's
    // surface, as Qt keeps it; no call into the GL.
    bool isCurrent() const;
    // Pixel point to device coordinates of the viewport.
    void vertex(const QPointF& pixel);
    // An untextured shape over the picture.
    void drawShape(GLenum mode, const QPointF* points, int count, const QColor& color);

    QGLContext* m_context;
    QThread* m_home;
    QVideoGlCaps m_caps;
    QByteArray m_fragmentSource;
    QSize m_size;
    bool m_functionsReady = false;
    bool m_programTried = false;
    bool m_programReady = false;
    std::unique_ptr<QGLShader> m_vertexShader;
    std::unique_ptr<QGLShader> m_fragmentShader;
    std::unique_ptr<QGLShaderProgram> m_program;
    // GL error codes already reported, so that a lasting fault is logged
    // once and not at every tick.
    QList<GLenum> m_reportedErrors;
};
