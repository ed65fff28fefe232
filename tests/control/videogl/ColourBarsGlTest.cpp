#include "GlRendererFixture.h"

#include "IfFrame.h"
#include "QIfPtr.h"
#include "QVideoUtils.h"
#include "TestColourBars.h"
#include "TestGlReadback.h"
#include "TestPixels.h"
#include "VideoRendererTextureRGBInterface.h"
#include "VideoRendererTextureYUVInterface.h"

#include <QColor>
#include <QRect>

#include <ostream>

namespace {

enum class Path { Shader, Rgb };

void PrintTo(Path path, std::ostream* out)
{
    *out << (path == Path::Shader ? "YUV shader" : "RGB texture");
}

// Both paths must show the same colours: the YUV shader and the media
// library's RGB conversion use one matrix.
constexpr int kTolerance = 6;

class ColourBarsGlTest : public GlRendererFixture, public ::testing::WithParamInterface<Path>
{
};

// Each bar's centre on a row of the picture.
void expectBars(const QImage& image, int firstBar, int bars, int y, const QColor& under, double opacity)
{
    const int width = image.width() / bars;
    for (int i = 0; i < bars; ++i) {
        const QColor bar = TestColourBars::colour(firstBar + i);
        const QColor expected(int(bar.red() * opacity + under.red() * (1 - opacity) + 0.5),
                              int(bar.green() * opacity + under.green() * (1 - opacity) + 0.5),
                              int(bar.blue() * opacity + under.blue() * (1 - opacity) + 0.5));
        EXPECT_TRUE(pixelNear(image, QPoint(width * i + width / 2, y), expected, kTolerance)) << "bar " << firstBar + i;
    }
}

} // namespace

// A full HD frame of the bars through the display thread into a 640 x 360
// texture: the YUV texture and shader, or without shaders the RGB texture of
// the converted picture.
TEST_P(ColourBarsGlTest, ShowsEveryBarInItsColourZoomedAndHalfOpaque)
{
    const bool shader = GetParam() == Path::Shader;
    ASSERT_NO_FATAL_FAILURE(makeRenderer(shader ? QByteArray() : QByteArray("noshader")));
    QIfPtr<IfFrame> frame;
    frame.adopt(bars(1920, 1080));
    ASSERT_TRUE(frame);
    QVideoUtils utils(allocator());
    const QColor under(40, 80, 120);
    const QRect view(0, 0, Width, Height);

    bool shaders = !shader;
    bool yuvRefused = false;
    bool uploads[3] = {false, false, false};
    QImage whole, zoomed, half;
    inDisplay([&] {
        shaders = m_renderer->supportsShaders();
        std::unique_ptr<VideoRendererTextureYUVInterface> yuv(m_renderer->createTextureYUV(Width, Height));
        std::unique_ptr<VideoRendererTextureRGBInterface> rgb(m_renderer->createTextureRGB(Width, Height));
        yuvRefused = !yuv;
        VideoRendererTextureInterface* texture = shader ? static_cast<VideoRendererTextureInterface*>(yuv.get()) : rgb.get();
        auto upload = [&](const QRect& zoom) {
            return shader ? utils.uploadYuv(frame.get(), zoom, yuv.get()) : utils.uploadRgb(frame.get(), zoom, rgb.get());
        };
        uploads[0] = upload(QRect(0, 0, 10000, 10000));
        m_renderer->clear(Qt::black);
        texture->draw(view, 1.0);
        whole = readBackBuffer(view.size());

        uploads[1] = upload(QRect(2500, 2500, 5000, 5000));
        m_renderer->clear(Qt::black);
        texture->draw(view, 1.0);
        zoomed = readBackBuffer(view.size());

        uploads[2] = upload(QRect(0, 0, 10000, 10000));
        m_renderer->clear(under);
        texture->draw(view, 0.5);
        half = readBackBuffer(view.size());
        m_renderer->present();
    });
    ASSERT_EQ(shader, shaders);
    EXPECT_EQ(!shader, yuvRefused);
    EXPECT_TRUE(uploads[0] && uploads[1] && uploads[2]);

    expectBars(whole, 0, 8, Height / 2, Qt::black, 1.0);
    saveTestImageOnFailure(whole, QStringLiteral("whole"));
    // The middle half of the picture: bars 2 to 5, each twice as wide.
    expectBars(zoomed, 2, 4, Height / 2, Qt::black, 1.0);
    saveTestImageOnFailure(zoomed, QStringLiteral("zoomed"));
    expectBars(half, 0, 8, Height / 2, under, 0.5);
    saveTestImageOnFailure(half, QStringLiteral("half"));
}

INSTANTIATE_TEST_SUITE_P(Paths, ColourBarsGlTest, ::testing::Values(Path::Shader, Path::Rgb),
                         [](const ::testing::TestParamInfo<Path>& info) {
                             return info.param == Path::Shader ? "YuvShader" : "RgbTexture";
                         });

// Without textures of any size the storage is the next power of two; the
// quad's texture coordinates crop it back to the picture.
TEST_F(GlRendererFixture, PowerOfTwoStorageStillShowsTheBarsInPlace)
{
    ASSERT_NO_FATAL_FAILURE(makeRenderer("pot"));
    QIfPtr<IfFrame> frame;
    frame.adopt(bars(720, 576));
    QIfPtr<IfFrame> odd;
    odd.adopt(bars(721, 577));
    ASSERT_TRUE(frame && odd);
    QVideoUtils utils(allocator());

    bool npot = true;
    QSize storage, chroma[2], oddImage, image;
    bool oddTaken = false, uploaded = false;
    QImage picture;
    inDisplay([&] {
        npot = m_renderer->hasNpotTextures();
        std::unique_ptr<VideoRendererTextureYUVInterface> texture(m_renderer->createTextureYUV(720, 576));
        storage = texture->textureSize();
        for (int plane = 1; plane <= 2; ++plane) {
            GLint w = 0, h = 0;
            m_renderer->activeTexture(GL_TEXTURE0 + plane);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
            chroma[plane - 1] = QSize(w, h);
        }
        m_renderer->activeTexture(GL_TEXTURE0);
        // Larger than asked for, still within the storage: taken.
        oddTaken = texture->upload(odd.get());
        oddImage = texture->imageSize();

        uploaded = utils.uploadYuv(frame.get(), QRect(0, 0, 10000, 10000), texture.get());
        image = texture->imageSize();
        m_renderer->clear(Qt::black);
        texture->draw(QRect(0, 0, Width, Height), 1.0);
        picture = readBackBuffer(QSize(Width, Height));
    });
    EXPECT_FALSE(npot);
    EXPECT_EQ(QSize(1024, 1024), storage);
    EXPECT_EQ(QSize(512, 512), chroma[0]);
    EXPECT_EQ(QSize(512, 512), chroma[1]);
    EXPECT_TRUE(oddTaken);
    EXPECT_EQ(QSize(720, 576), oddImage);
    ASSERT_TRUE(uploaded);
    // The last row and column stay out: the quad ends at 718/1024, 574/1024.
    EXPECT_EQ(QSize(718, 574), image);
    // Bar i covers frame columns 90 i to 90 i + 89, drawn 640/718 as wide.
    for (int i = 0; i < TestColourBars::Count; ++i) {
        const int x = int((90 * i + 45) * double(Width) / 718);
        EXPECT_TRUE(pixelNear(picture, QPoint(x, Height / 2), TestColourBars::colour(i), kTolerance)) << "bar " << i;
    }
    saveTestImageOnFailure(picture, QStringLiteral("pot"));
}
