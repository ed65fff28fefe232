#include "QVideoRendererGl.h"

#include "QVideoRendererGlTextureRGB.h"
#include "QVideoRendererGlTextureYUV.h"

#include <QColor>
#include <QGLContext>
#include <QGLShader>
#include <QGLShaderProgram>
#include <QOpenGLContext>
#include <QPointF>
#include <QRectF>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace {

// Fixed-function transform; the vertex colour carries the opacity.
const char kVertexSource[] =
    "varying vec4 v_color;\n"
    "varying vec2 v_texCoord;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
    "    v_color = gl_Color;\n"
    "    v_texCoord = gl_MultiTexCoord0.xy;\n"
    "}\n";

// BT.601 studio range, the media library's own conversion, so that the YUV
// path and the RGB path show the same colours: black at 16, white at 235,
// chroma zero at 128 of 255.
const char kFragmentSource[] =
    "uniform sampler2D tex0;\n"
    "uniform sampler2D tex1;\n"
    "uniform sampler2D tex2;\n"
    "varying vec4 v_color;\n"
    "varying vec2 v_texCoord;\n"
    "void main()\n"
    "{\n"
    "    float y = 1.164 * (texture2D(tex0, v_texCoord).r - 16.0 / 255.0);\n"
    "    float u = texture2D(tex1, v_texCoord).r - 128.0 / 255.0;\n"
    "    float v = texture2D(tex2, v_texCoord).r - 128.0 / 255.0;\n"
    "    vec4 rgb = vec4(y + 1.596 * v, y - 0.392 * u - 0.813 * v, y + 2.017 * u, 1.0);\n"
    "    gl_FragColor = clamp(rgb, 0.0, 1.0) * v_color;\n"
    "}\n";

// Enough for every error flag a GL keeps; a lost context may answer an
// error to every call.
constexpr int kVideoRendererGlMaxErrors = 16;

int powerOfTwoAtLeast(int side)
{
    int result = 1;
    for (int i = 0; i < 31 && result < side; ++i)
        result *= 2;
    return result;
}

} // namespace

QVideoRendererGl::QVideoRendererGl(QGLContext* context, QObject* widget, const QVideoGlCaps& caps)
    : QVideoRendererGl(context, widget, caps, QByteArray(kFragmentSource))
{
}

QVideoRendererGl::QVideoRendererGl(QGLContext* context, QObject* /*widget*/, const QVideoGlCaps& caps,
                                   const QByteArray& fragmentSource)
    : m_context(context)
    , m_home(QThread::currentThread())
    , m_caps(caps)
    , m_fragmentSource(fragmentSource)
    , m_program(new QGLShaderProgram(context))
{
}

QVideoRendererGl::~QVideoRendererGl()
{
    // With the context current the GL objects go at once; otherwise Qt
    // frees them when the context is next current or goes. A display let go
    // during a drag is deleted once the drag returns, when the widget's next
    // display may hold the context in the display thread already.
    const QOpenGLContext* handle = m_context && m_context->isValid() ? m_context->contextHandle() : nullptr;
    if (!handle || handle->thread() == QThread::currentThread())
        makeCurrent();
    m_program.reset();
    m_fragmentShader.reset();
    m_vertexShader.reset();
}

bool QVideoRendererGl::makeCurrent()
{
    if (!m_context || !m_context->isValid())
        return false;
    // Qt aborts when a context is made current outside its thread; while a
    // display runs, that thread is the display thread alone.
    const QOpenGLContext* handle = m_context->contextHandle();
    const bool atHome = !handle || handle->thread() == QThread::currentThread();
    Q_ASSERT_X(atHome, "QVideoRendererGl::makeCurrent", "the GL context belongs to another thread");
    if (!atHome)
        return false;
    // Making a context current costs a call into the window system even when
    // it already is; every display of the thread draws a tick at a time, so
    // this happens once per tick.
    if (!isCurrent())
        m_context->makeCurrent();
    if (!m_functionsReady) {
        initializeGLFunctions(m_context);
        m_functionsReady = true;
    }
    return true;
}

bool QVideoRendererGl::isCurrent() const
{
    QOpenGLContext* handle = m_context->contextHandle();
    if (!handle || QOpenGLContext::currentContext() != handle)
        return false;
    // On the widget's window as it is now: a widget moved to another window
    // gets a native window of its own.
    const QPaintDevice* device = m_context->device();
    if (!device || device->devType() != QInternal::Widget)
        return false;
    const QWindow* window = static_cast<const QWidget*>(device)->windowHandle();
    return window && handle->surface() == window;
}

void QVideoRendererGl::begin()
{
    if (!makeCurrent())
        return;
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Builds the YUV program once, where the GL has shaders.
    supportsShaders();
}

VideoRendererTextureRGBInterface* QVideoRendererGl::createTextureRGB(int width, int height)
{
    return new QVideoRendererGlTextureRGB(this, QSize(qMax(0, width), qMax(0, height)));
}

VideoRendererTextureYUVInterface* QVideoRendererGl::createTextureYUV(int width, int height)
{
    if (!supportsShaders())
        return nullptr;
    return new QVideoRendererGlTextureYUV(this, QSize(qMax(0, width), qMax(0, height)));
}

bool QVideoRendererGl::supportsShaders()
{
    if (!m_caps.shaders || !makeCurrent() || !hasShaderHardware())
        return false;
    return buildProgram();
}

bool QVideoRendererGl::hasShaderHardware()
{
    return QGLShader::hasOpenGLShaders(QGLShader::Vertex, m_context)
        && QGLShader::hasOpenGLShaders(QGLShader::Fragment, m_context) && hasOpenGLFeature(QGLFunctions::Multitexture);
}

bool QVideoRendererGl::buildProgram()
{
    if (m_programTried)
        return m_programReady;
    m_programTried = true;
    m_vertexShader.reset(new QGLShader(QGLShader::Vertex, m_context));
    m_fragmentShader.reset(new QGLShader(QGLShader::Fragment, m_context));
    QString failure;
    if (!m_vertexShader->compileSourceCode(kVertexSource))
        failure = QStringLiteral("vertex shader: ") + m_vertexShader->log();
    else if (!m_fragmentShader->compileSourceCode(m_fragmentSource))
        failure = QStringLiteral("fragment shader: ") + m_fragmentShader->log();
    else if (!m_program->addShader(m_vertexShader.get()) || !m_program->addShader(m_fragmentShader.get())
             || !m_program->link())
        failure = QStringLiteral("link: ") + m_program->log();
    if (!failure.isEmpty()) {
        qWarning("The YUV shader program could not be built, pictures are drawn through RGB textures. %s",
                 qPrintable(failure.trimmed()));
        return false;
    }
    // Sampler units are state of the program: set once, not at every draw.
    m_program->bind();
    setYuvTextureUnits();
    m_program->release();
    m_programReady = true;
    return true;
}

void QVideoRendererGl::clear(const QColor& color)
{
    if (!makeCurrent())
        return;
    glClearColor(GLclampf(color.redF()), GLclampf(color.greenF()), GLclampf(color.blueF()), 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void QVideoRendererGl::drawLine(const QPointF& from, const QPointF& to, const QColor& color)
{
    // The far end one pixel on, so that the last pixel is lit too.
    const QPointF points[] = {from, to + QPointF(1, 1)};
    drawShape(GL_LINES, points, 2, color);
}

void QVideoRendererGl::drawLine(const QPoint& from, const QPoint& to, const QColor& color)
{
    drawLine(QPointF(from), QPointF(to), color);
}

void QVideoRendererGl::fillRect(const QRectF& rect, const QColor& color)
{
    const qreal right = rect.x() + rect.width();
    const qreal bottom = rect.y() + rect.height();
    const QPointF points[] = {{rect.x(), rect.y()}, {right, rect.y()}, {rect.x(), bottom}, {right, bottom}};
    drawShape(GL_TRIANGLE_STRIP, points, 4, color);
}

void QVideoRendererGl::fillRect(const QRect& rect, const QColor& color)
{
    fillRect(QRectF(rect.x(), rect.y(), rect.width(), rect.height()), color);
}

void QVideoRendererGl::drawRect(const QRectF& rect, const QColor& color)
{
    const qreal right = rect.x() + rect.width();
    const qreal bottom = rect.y() + rect.height();
    const QPointF points[] = {
        {rect.x(), rect.y()}, {right + 1, rect.y()}, {right + 1, bottom + 1}, {rect.x(), bottom + 1}};
    drawShape(GL_LINE_LOOP, points, 4, color);
}

void QVideoRendererGl::drawRect(const QRect& rect, const QColor& color)
{
    drawRect(QRectF(rect.x(), rect.y(), rect.width(), rect.height()), color);
}

void QVideoRendererGl::drawShape(GLenum mode, const QPointF* points, int count, const QColor& color)
{
    if (m_size.isEmpty() || !makeCurrent())
        return;
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor4f(GLfloat(color.redF()), GLfloat(color.greenF()), GLfloat(color.blueF()), GLfloat(color.alphaF()));
    glBegin(mode);
    for (int i = 0; i < count; ++i)
        vertex(points[i]);
    glEnd();
    glPopMatrix();
    glEnable(GL_TEXTURE_2D);
}

void QVideoRendererGl::vertex(const QPointF& pixel)
{
    glVertex3d(2.0 * pixel.x() / m_size.width() - 1.0, 1.0 - 2.0 * pixel.y() / m_size.height(), 0.0);
}

void QVideoRendererGl::drawTexturedQuad(const QRectF& rect, double u, double v, double opacity)
{
    drawTexturedQuad(rect, QRectF(0.0, 0.0, u, v), opacity);
}

void QVideoRendererGl::drawTexturedQuad(const QRectF& rect, const QRectF& part, double opacity)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, GLfloat(opacity));
    const qreal right = rect.x() + rect.width();
    const qreal bottom = rect.y() + rect.height();
    const qreal u0 = part.x();
    const qreal v0 = part.y();
    const qreal u1 = part.x() + part.width();
    const qreal v1 = part.y() + part.height();
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2d(u0, v1);
    vertex({rect.x(), bottom});
    glTexCoord2d(u1, v1);
    vertex({right, bottom});
    glTexCoord2d(u0, v0);
    vertex({rect.x(), rect.y()});
    glTexCoord2d(u1, v0);
    vertex({right, rect.y()});
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

QRectF QVideoRendererGl::cropCoordinates(const QRectF& crop, const QSize& image, const QSize& storage)
{
    if (storage.isEmpty())
        return QRectF();
    const QRectF part = crop.normalized() & QRectF(QPointF(0, 0), QSizeF(image));
    if (part.isEmpty())
        return QRectF();
    return QRectF(part.x() / storage.width(), part.y() / storage.height(), part.width() / storage.width(),
                  part.height() / storage.height());
}

bool QVideoRendererGl::collectErrors()
{
    bool clean = true;
    for (int i = 0; i < kVideoRendererGlMaxErrors; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        clean = false;
        if (m_reportedErrors.contains(error))
            continue;
        m_reportedErrors << error;
        qWarning("The video renderer's OpenGL reported error 0x%04x while drawing.", unsigned(error));
    }
    return clean;
}

QSize QVideoRendererGl::size()
{
    return m_size;
}

void QVideoRendererGl::resize(const QSize& size)
{
    m_size = size;
    if (!makeCurrent())
        return;
    glViewport(0, 0, size.width(), size.height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void QVideoRendererGl::present()
{
    if (!makeCurrent())
        return;
    // Once per tick, for everything drawn and uploaded since the last one.
    collectErrors();
    m_context->swapBuffers();
}

void QVideoRendererGl::flush()
{
    // A software GL rasterises only when its commands are flushed: without
    // this the next tick's swap would wait for the whole drawing.
    if (makeCurrent())
        glFlush();
}

void QVideoRendererGl::doneCurrent()
{
    if (!m_context)
        return;
    m_context->doneCurrent();
    // The display thread gives the context back to the thread that made the
    // renderer, where the widget and the renderer's end live.
    QOpenGLContext* handle = m_context->contextHandle();
    if (handle && handle->thread() == QThread::currentThread() && m_home != QThread::currentThread())
        m_context->moveToThread(m_home);
}

QGLContext* QVideoRendererGl::context()
{
    return m_context;
}

bool QVideoRendererGl::hasNpotTextures()
{
    return m_caps.npotTextures && makeCurrent() && hasOpenGLFeature(QGLFunctions::NPOTTextures);
}

void QVideoRendererGl::bindYuvProgram()
{
    if (makeCurrent())
        m_program->bind();
}

void QVideoRendererGl::setYuvTextureUnits()
{
    const char* const samplers[] = {"tex0", "tex1", "tex2"};
    for (int unit = 0; unit < 3; ++unit) {
        // A test's own fragment shader may leave some of them out.
        const int location = m_program->uniformLocation(samplers[unit]);
        if (location >= 0)
            m_program->setUniformValue(location, GLint(unit));
    }
}

void QVideoRendererGl::releaseYuvProgram()
{
    if (makeCurrent())
        m_program->release();
}

void QVideoRendererGl::activeTexture(GLenum unit)
{
    glActiveTexture(unit);
}

QSize QVideoRendererGl::storageSize(const QSize& size)
{
    if (hasNpotTextures())
        return size;
    return QSize(powerOfTwoAtLeast(size.width()), powerOfTwoAtLeast(size.height()));
}

void QVideoRendererGl::allocateTexture(GLint internalFormat, GLenum format, const QSize& size)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, size.width(), size.height(), 0, format, GL_UNSIGNED_BYTE, nullptr);
}
