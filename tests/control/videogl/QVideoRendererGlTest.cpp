/*
 * Exercises the GL renderer through GlRendererFixture: makeRenderer builds it, inDisplay runs a
 * block on the display thread that holds the GL context, and readBackBuffer returns what was
 * drawn. One test checks that lines, rectangles, fills and painter-filled textures land on exact
 * pixels. Others cover a broken fragment shader disabling shaders, the context moving to the
 * display thread and back, and GL errors reported once each at present. A last one checks the pure
 * crop-to-texture-coordinate calculation. Log output is captured by a process-wide handler into a
 * mutex-guarded list, since messages can come from the display thread.
 */
#include "GlRendererFixture.h"

#include "IfFrame.h"
#include "QIfPtr.h"
#include "QVideoPainter.h"
#include "QVideoRendererGl.h"
#include "TestGlReadback.h"
#include "TestPixels.h"
#include "VideoRendererFactoryInterface.h"
#include "VideoRendererTextureRGBInterface.h"
#include "VideoRendererTextureYUVInterface.h"

#include <QColor>
#include <QGLContext>
#include <QMutex>
#include <QOpenGLContext>
#include <QStringList>

namespace {

const QSize kSmall(100, 100);

// Grey above 128 counts as lit: white is lit, while black and pure blue (grey 39) are not.
bool lit(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) > 128;
}

// The renderer of a test's own fragment shader, a broken one.
class BrokenShaderFactory : public VideoRendererFactoryInterface
{
public:
    QString name() override { return QStringLiteral("Broken"); }
    // The widget is cast to QGLWidget without a check, so this factory works only with a GL widget
    // host. The fragment source is meant to fail to compile.
    VideoRendererInterface* create(QWidget* widget) override
    {
        auto* glWidget = static_cast<QGLWidget*>(widget);
        return new QVideoRendererGl(const_cast<QGLContext*>(glWidget->context()), widget, QVideoGlCaps(),
                                    "void main() { gl_FragColor = this is no shader; }");
    }
};

// These are globals because keepMessage, a plain function, is installed as Qt's handler. The mutex
// is there because the display thread can log at the same time.
QMutex s_messagesMutex;
QStringList s_messages;

// Keeps every message whatever its type, so tests can search the list afterwards.
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    QMutexLocker lock(&s_messagesMutex);
    s_messages << message;
}

} // namespace

// Lines and rectangles in a 100 x 100 viewport, on whole pixels.
TEST_F(GlRendererFixture, DrawsLinesAndRectanglesOnTheirPixels)
{
    // Stops the test if makeRenderer failed an assertion inside it.
    ASSERT_NO_FATAL_FAILURE(makeRenderer());
    QImage line, outline, filled, painted;
    inDisplay([&] {
        // Drawing uses a 100 x 100 viewport; the fixture's Width x Height is restored at the end
        // of the block so later users see the usual size.
        m_renderer->resize(kSmall);
        m_renderer->clear(Qt::black);
        m_renderer->drawLine(QPoint(10, 10), QPoint(20, 10), Qt::white);
        line = readBackBuffer(kSmall);

        m_renderer->clear(Qt::black);
        m_renderer->drawRect(QRect(20, 30, 40, 20), Qt::white);
        outline = readBackBuffer(kSmall);

        m_renderer->clear(Qt::blue);
        // Half-transparent red over blue is expected as (128, 0, 127): 255 * 128/255 of red, and
        // 255 * 127/255 of the blue left behind.
        m_renderer->fillRect(QRect(30, 40, 20, 10), QColor(255, 0, 0, 128));
        filled = readBackBuffer(kSmall);

        // A painter's shape shows where it was painted.
        std::unique_ptr<VideoRendererTextureRGBInterface> texture(m_renderer->createTextureRGB(100, 100));
        {
            // The painter lives in its own scope so it has finished with the texture before the
            // texture is drawn.
            QVideoPainter painter(texture.get());
            painter.painter().fillRect(QRect(10, 60, 30, 20), Qt::green);
        }
        m_renderer->clear(Qt::black);
        texture->draw(QPoint(0, 0), 1.0);
        painted = readBackBuffer(kSmall);
        m_renderer->resize(QSize(Width, Height));
    });

    // Both end points count, so x 10 to 20 is 11 lit pixels, with nothing lit just beyond them or
    // on the rows above and below.
    for (int x = 10; x <= 20; ++x)
        EXPECT_TRUE(lit(line, x, 10)) << "line pixel " << x;
    EXPECT_FALSE(lit(line, 9, 10));
    EXPECT_FALSE(lit(line, 21, 10));
    for (int x = 0; x < 100; ++x) {
        EXPECT_FALSE(lit(line, x, 9)) << x;
        EXPECT_FALSE(lit(line, x, 11)) << x;
    }
    saveTestImageOnFailure(line, QStringLiteral("line"));

    // The outline of x 20..60, y 30..50: every lit pixel within one pixel
    // of an edge, every edge drawn.
    auto nearEdge = [](int v, int a, int b) { return qAbs(v - a) <= 1 || qAbs(v - b) <= 1; };
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (!lit(outline, x, y))
                continue;
            const bool onSide = nearEdge(x, 20, 60) && y >= 29 && y <= 51;
            const bool onTopOrBottom = nearEdge(y, 30, 50) && x >= 19 && x <= 61;
            EXPECT_TRUE(onSide || onTopOrBottom) << "stray pixel " << x << ", " << y;
        }
    }
    // The sides are checked only from 32 to 48, and the top and bottom from 22 to 58, leaving the
    // corners out.
    for (int y = 32; y <= 48; ++y) {
        EXPECT_TRUE(lit(outline, 19, y) || lit(outline, 20, y) || lit(outline, 21, y)) << "left side " << y;
        EXPECT_TRUE(lit(outline, 59, y) || lit(outline, 60, y) || lit(outline, 61, y)) << "right side " << y;
    }
    for (int x = 22; x <= 58; ++x) {
        EXPECT_TRUE(lit(outline, x, 29) || lit(outline, x, 30) || lit(outline, x, 31)) << "top " << x;
        EXPECT_TRUE(lit(outline, x, 49) || lit(outline, x, 50) || lit(outline, x, 51)) << "bottom " << x;
    }
    saveTestImageOnFailure(outline, QStringLiteral("outline"));

    // Exactly x 30..49, y 40..49, red blended half over blue.
    for (int y = 38; y <= 51; ++y) {
        for (int x = 28; x <= 51; ++x) {
            const bool inside = x >= 30 && x < 50 && y >= 40 && y < 50;
            EXPECT_TRUE(pixelNear(filled, QPoint(x, y), inside ? QColor(128, 0, 127) : QColor(Qt::blue), 3));
        }
    }
    saveTestImageOnFailure(filled, QStringLiteral("filled"));

    // The fill at (10, 60), 30 by 20, covers x 10..39 and y 60..79; x 41 and y 58 lie just outside
    // it.
    EXPECT_TRUE(pixelNear(painted, QPoint(25, 70), Qt::green, 2));
    EXPECT_TRUE(pixelNear(painted, QPoint(10, 60), Qt::green, 2));
    EXPECT_TRUE(pixelNear(painted, QPoint(39, 79), Qt::green, 2));
    EXPECT_TRUE(pixelNear(painted, QPoint(41, 70), Qt::black, 2));
    EXPECT_TRUE(pixelNear(painted, QPoint(25, 58), Qt::black, 2));
    EXPECT_TRUE(pixelNear(painted, QPoint(5, 5), Qt::black, 2));
    saveTestImageOnFailure(painted, QStringLiteral("painted"));
}

// A shader that does not build is reported once with the GL's own log, and
// the renderer then offers no shaders, so pictures go through RGB textures.
TEST_F(GlRendererFixture, BrokenShaderIsReportedOnceAndTurnsShadersOff)
{
    {
        // Cleared first, so messages from earlier tests are not counted.
        QMutexLocker lock(&s_messagesMutex);
        s_messages.clear();
    }
    // The handler is in place before the renderer is built, and it is restored before any ASSERT
    // can leave the test early.
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    makeRenderer(new BrokenShaderFactory);
    bool shaders = true;
    bool yuvRefused = false;
    inDisplay([&] {
        m_renderer->begin();
        shaders = m_renderer->supportsShaders();
        std::unique_ptr<VideoRendererTextureYUVInterface> yuv(m_renderer->createTextureYUV(64, 64));
        // A null YUV texture means the renderer refused one, as it must without shaders.
        yuvRefused = !yuv;
    });
    qInstallMessageHandler(previous);
    ASSERT_NE(nullptr, m_renderer);

    EXPECT_FALSE(shaders);
    EXPECT_TRUE(yuvRefused);
    QMutexLocker lock(&s_messagesMutex);
    const QStringList ours = s_messages.filter(QStringLiteral("YUV shader program could not be built"));
    // Exactly one message must match, which is how "reported once" is checked. The message must
    // carry the GL's own compile log, shown by the words "fragment shader" and "error".
    ASSERT_EQ(1, ours.size()) << s_messages.join('\n').toStdString();
    EXPECT_TRUE(ours.at(0).contains(QStringLiteral("fragment shader"))) << ours.at(0).toStdString();
    EXPECT_TRUE(ours.at(0).contains(QStringLiteral("error"), Qt::CaseInsensitive)) << ours.at(0).toStdString();
}

// The factory hands the host's context to the display thread; the renderer's
// doneCurrent there hands it back to the thread that made the renderer.
TEST_F(GlRendererFixture, ContextGoesToTheDisplayThreadAndBack)
{
    ASSERT_NO_FATAL_FAILURE(makeRenderer());
    QOpenGLContext* context = m_host->context()->contextHandle();
    ASSERT_NE(nullptr, context);
    // Once makeRenderer has run, the host's context belongs to the factory's display thread.
    EXPECT_EQ(m_factory->displayThread(), context->thread());
    EXPECT_EQ(m_host->context(), m_renderer->context());
    // A qobject_cast equal to the static cast shows that VideoRendererGlInterface is known to Qt's
    // meta-object system.
    EXPECT_EQ(static_cast<VideoRendererGlInterface*>(m_renderer), qobject_cast<VideoRendererGlInterface*>(m_renderer));
    for (const char* name : {"QVideoRendererGl", "QGLFunctions", "VideoRendererGlInterface"})
        EXPECT_NE(nullptr, m_renderer->qt_metacast(name)) << name;

    stopRenderer();
    // After stopRenderer the context is back in the test's thread, and the widget can make it
    // current itself.
    EXPECT_EQ(QThread::currentThread(), context->thread());
    // At home again, the widget may use its context itself.
    m_host->makeCurrent();
    EXPECT_EQ(context, QOpenGLContext::currentContext());
    m_host->doneCurrent();
}

// GL errors are collected when a tick's drawing is presented, each code
// reported once; a texture the GL could not give storage takes no picture
// and draws nothing, rather than reporting uploads into nothing as done.
TEST_F(GlRendererFixture, ErrorsAreReportedOnceAtThePresentAndATextureWithoutStorageTakesNothing)
{
    ASSERT_NO_FATAL_FAILURE(makeRenderer());
    QIfPtr<IfFrame> frame;
    // adopt takes the frame's reference, so the QIfPtr releases it.
    frame.adopt(bars(64, 64));
    ASSERT_TRUE(frame);
    {
        QMutexLocker lock(&s_messagesMutex);
        s_messages.clear();
    }
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    GLint maxSide = 0;
    QSize hugeStorage;
    bool hugeTaken = true, hugeDrawn = true, smallTaken = false, smallDrawn = false, drained = false;
    inDisplay([&] {
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
        // Two texels wider than GL_MAX_TEXTURE_SIZE, so the GL cannot give storage: textureSize
        // stays empty and upload and draw report failure.
        std::unique_ptr<VideoRendererTextureYUVInterface> huge(m_renderer->createTextureYUV(maxSide + 2, 2));
        hugeStorage = huge->textureSize();
        hugeTaken = huge->upload(frame.get());
        hugeDrawn = huge->draw(QRectF(0, 0, 10, 10), 1.0);
        std::unique_ptr<VideoRendererTextureYUVInterface> small(m_renderer->createTextureYUV(64, 64));
        smallTaken = small->upload(frame.get());
        smallDrawn = small->draw(QRectF(0, 0, 10, 10), 1.0);
        // No such capability: an error of the drawing, twice.
        for (int tick = 0; tick < 2; ++tick) {
            // Enabling a capability that does not exist raises GL_INVALID_ENUM (0x0500) on each of
            // the two ticks, yet only one message is expected. A clean glGetError afterwards shows
            // present drained the error queue.
            glEnable(0x1234);
            m_renderer->present();
        }
        drained = glGetError() == GL_NO_ERROR;
    });
    qInstallMessageHandler(previous);

    // The huge texture's size depends on maxSide being read at all.
    ASSERT_GT(maxSide, 0);
    EXPECT_TRUE(hugeStorage.isEmpty());
    EXPECT_FALSE(hugeTaken);
    EXPECT_FALSE(hugeDrawn);
    EXPECT_TRUE(smallTaken);
    EXPECT_TRUE(smallDrawn);
    EXPECT_TRUE(drained);
    QMutexLocker lock(&s_messagesMutex);
    EXPECT_EQ(1, s_messages.filter(QStringLiteral("OpenGL reported error 0x0500")).size())
        << s_messages.join('\n').toStdString();
}

// The part of a picture a zoom cuts out, as texture coordinates: never
// beyond the picture, so that power-of-two storage around it stays unseen.
TEST(QVideoRendererGlCrop, ThePartIsLimitedToThePictureAndScaledToTheStorage)
{
    const struct Case
    {
        const char* what;
        QRectF crop;
        QSize image;
        QSize storage;
        QRectF coordinates;
    } cases[] = {
        {"whole picture", {0, 0, 718, 574}, {718, 574}, {718, 574}, {0, 0, 1, 1}},
        {"power-of-two storage", {0, 0, 718, 574}, {718, 574}, {1024, 1024}, {0, 0, 718 / 1024.0, 574 / 1024.0}},
        {"a quarter off the middle", {179.5, 287, 359, 287}, {718, 574}, {718, 574}, {0.25, 0.5, 0.5, 0.5}},
        {"beyond the right and bottom", {359, 287, 718, 574}, {718, 574}, {1024, 1024},
         {359 / 1024.0, 287 / 1024.0, 359 / 1024.0, 287 / 1024.0}},
        {"left of the picture", {-100, 0, 200, 574}, {718, 574}, {718, 574}, {0, 0, 100 / 718.0, 1}},
        {"outside", {800, 0, 100, 100}, {718, 574}, {718, 574}, {}},
        {"empty", {10, 10, 0, 100}, {718, 574}, {718, 574}, {}},
        {"no storage", {0, 0, 10, 10}, {718, 574}, {}, {}},
    };
    // An expected rectangle left null (default) means the result must be empty. Otherwise the crop
    // is clipped to the picture and divided by the storage: for example, 359..1077 clips to
    // 359..718, giving x 359/1024 and width 359/1024, and -100..100 clips to 0..100, giving width
    // 100/718.
    for (const Case& c : cases) {
        const QRectF got = QVideoRendererGl::cropCoordinates(c.crop, c.image, c.storage);
        if (c.coordinates.isNull()) {
            EXPECT_TRUE(got.isEmpty()) << c.what;
            continue;
        }
        EXPECT_NEAR(c.coordinates.x(), got.x(), 1e-9) << c.what;
        EXPECT_NEAR(c.coordinates.y(), got.y(), 1e-9) << c.what;
        EXPECT_NEAR(c.coordinates.width(), got.width(), 1e-9) << c.what;
        EXPECT_NEAR(c.coordinates.height(), got.height(), 1e-9) << c.what;
    }
}
