/*
 * Checks the uploads of RGB and YUV textures from the display thread. Raw RGBA rows at several
 * strides must be refused when the stride holds no whole number of pixels or fewer than the width,
 * and otherwise drawn without skew. QImages in three formats must arrive as the same colour, with
 * images larger than the storage refused. YUV frames larger than the storage, text frames and null
 * are refused, and a refusal leaves the image size as it was.
 */
#include "GlRendererFixture.h"

#include "IfFrame.h"
#include "IfFrameAllocator.h"
#include "QIfPtr.h"
#include "TestGlReadback.h"
#include "TestPixels.h"
#include "VideoRendererTextureRGBInterface.h"
#include "VideoRendererTextureYUVInterface.h"

#include <QByteArray>
#include <QImage>

namespace {

const QSize kTexturesSmall(100, 100);

// A 10 x 10 RGBA picture, red left and blue right, rows `bytesPerLine`
// apart with green padding behind them.
QByteArray halves(int bytesPerLine)
{
    // Starts zero-filled; the loop writes bytesPerLine / 4 pixels, so a stride that is not a
    // multiple of four keeps its last bytes zero. At a stride of 42 that is 10 pixels plus 2 zero
    // bytes, and at 36 only 9 pixels.
    QByteArray bytes(bytesPerLine * 10, char(0));
    for (int y = 0; y < 10; ++y) {
        auto* row = reinterpret_cast<uchar*>(bytes.data()) + y * bytesPerLine;
        for (int x = 0; x < bytesPerLine / 4; ++x) {
            uchar* p = row + 4 * x;
            // Pixels beyond the tenth are green, so a texture that reads padding as picture shows
            // green.
            const bool padding = x >= 10;
            p[0] = !padding && x < 5 ? 255 : 0;
            p[1] = padding ? 255 : 0;
            p[2] = !padding && x >= 5 ? 255 : 0;
            p[3] = 255;
        }
    }
    return bytes;
}

} // namespace

TEST_F(GlRendererFixture, RgbUploadsTakeImagesAndRowsOfWholePixelsOnly)
{
    ASSERT_NO_FATAL_FAILURE(makeRenderer());
    struct Case
    {
        const char* what;
        int bytesPerLine;
        bool taken;
        int alignment;   // 0: not checked
    };
    // Forty bytes is exactly 10 pixels, and the case expects an unpack alignment of 8, since 40
    // divides by 8. 36 is shorter than a row, and 42 is not a multiple of 4, so both must be
    // refused.
    const Case cases[] = {
        {"stride below four bytes a pixel", 36, false, 0},
        {"tight rows, aligned to 8", 40, true, 8},
        {"rows padded by 8 bytes", 48, true, 0},
        {"rows padded by 12 bytes", 52, true, 0},
        {"stride of no whole pixel", 42, false, 0},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = halves(c.bytesPerLine);
        bool taken = false;
        GLint alignment = 0;
        QImage picture;
        inDisplay([&] {
            m_renderer->resize(kTexturesSmall);
            std::unique_ptr<VideoRendererTextureRGBInterface> texture(m_renderer->createTextureRGB(10, 10));
            taken = texture->uploadRaw(bytes.constData(), c.bytesPerLine, QSize(10, 10));
            // The alignment is read after the upload, so it is the state uploadRaw left behind.
            glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
            m_renderer->clear(Qt::black);
            texture->draw(QPoint(0, 0), 1.0);
            picture = readBackBuffer(kTexturesSmall);
        });
        EXPECT_EQ(c.taken, taken) << c.what;
        if (c.alignment) {
            EXPECT_EQ(c.alignment, alignment) << c.what;
        }
        if (!taken)
            continue;
        // Never skewed: the last row still splits in the middle.
        for (int y : {0, 9}) {
            EXPECT_TRUE(pixelNear(picture, QPoint(4, y), Qt::red, 2)) << c.what << " row " << y;
            EXPECT_TRUE(pixelNear(picture, QPoint(5, y), Qt::blue, 2)) << c.what << " row " << y;
        }
        saveTestImageOnFailure(picture, QString::number(c.bytesPerLine));
    }

    // Images of other formats are converted to 32-bit ARGB first.
    struct ImageCase
    {
        const char* what;
        QImage::Format format;
    };
    for (const ImageCase& c : {ImageCase{"RGB32", QImage::Format_RGB32}, ImageCase{"RGB888", QImage::Format_RGB888},
                               ImageCase{"ARGB32", QImage::Format_ARGB32}}) {
        // An 8 x 6 picture into 10 x 10 storage, so column 9 lies outside the picture.
        QImage image(8, 6, c.format);
        image.fill(QColor(255, 128, 0));
        bool taken = false;
        bool tooLarge = true;
        QSize size;
        QImage picture;
        inDisplay([&] {
            m_renderer->resize(kTexturesSmall);
            std::unique_ptr<VideoRendererTextureRGBInterface> texture(m_renderer->createTextureRGB(10, 10));
            taken = texture->upload(image);
            size = texture->imageSize();
            // Eleven pixels wide is more than the storage, so this upload must be refused. The
            // picture is then uploaded again so the drawing does not depend on what a refused
            // upload leaves.
            tooLarge = texture->upload(QImage(11, 10, QImage::Format_ARGB32));
            texture->upload(image);
            m_renderer->clear(Qt::black);
            texture->draw(QPoint(0, 0), 1.0);
            picture = readBackBuffer(kTexturesSmall);
        });
        EXPECT_TRUE(taken) << c.what;
        EXPECT_FALSE(tooLarge) << c.what;
        EXPECT_EQ(QSize(8, 6), size) << c.what;
        EXPECT_TRUE(pixelNear(picture, QPoint(4, 3), QColor(255, 128, 0), 2)) << c.what;
        // Black at x 9 shows the texture draws only its image size, not its whole storage.
        EXPECT_TRUE(pixelNear(picture, QPoint(9, 3), Qt::black, 2)) << c.what;
    }
    inDisplay([&] { m_renderer->resize(QSize(Width, Height)); });
}

TEST_F(GlRendererFixture, YuvUploadsTakePicturesWithinTheStorageOnly)
{
    ASSERT_NO_FATAL_FAILURE(makeRenderer());
    QIfPtr<IfFrame> exact, larger;
    exact.adopt(bars(720, 576));
    larger.adopt(bars(721, 577));
    IfFrame* text = nullptr;
    ASSERT_TRUE(allocator()->allocText(&text, QStringLiteral("No video")));
    QIfPtr<IfFrame> textFrame;
    textFrame.adopt(text);
    ASSERT_TRUE(exact && larger);

    QSize storage, afterLarger, afterText, afterExact;
    bool largerTaken = true, textTaken = true, nullTaken = true, exactTaken = false;
    inDisplay([&] {
        // The storage is made for 720 x 576, so the 721 x 577 frame is too large and the 720 x 576
        // one fits exactly.
        std::unique_ptr<VideoRendererTextureYUVInterface> texture(m_renderer->createTextureYUV(720, 576));
        storage = texture->textureSize();
        largerTaken = texture->upload(larger.get());
        afterLarger = texture->imageSize();
        exactTaken = texture->upload(exact.get());
        afterExact = texture->imageSize();
        textTaken = texture->upload(text);
        nullTaken = texture->upload(nullptr);
        afterText = texture->imageSize();
    });
    EXPECT_EQ(QSize(720, 576), storage);
    EXPECT_FALSE(largerTaken);
    // Before any upload is taken, imageSize reports the storage size.
    EXPECT_EQ(QSize(720, 576), afterLarger);
    EXPECT_TRUE(exactTaken);
    EXPECT_EQ(QSize(718, 574), afterExact);
    EXPECT_FALSE(textTaken);
    EXPECT_FALSE(nullTaken);
    // The refused text frame and the refused null frame leave the size of the last picture taken.
    EXPECT_EQ(QSize(718, 574), afterText);
}
