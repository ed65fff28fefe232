/*
 * Checks QVideoPainter, which opens an image the size of a texture's picture, cleared to
 * transparent, with antialiasing hints on its QPainter. It uploads that image to the texture once,
 * when painting ends. Painting ends on end(), on a begin() for another texture, or when the
 * painter goes out of scope. Until then the texture holds nothing new.
 */
#include "QVideoPainter.h"

#include "TestRgbTexture.h"

#include <gtest/gtest.h>

TEST(QVideoPainter, PaintsATransparentPictureOfTheTextureAndUploadsItAtTheEnd)
{
    TestRgbTexture texture({40, 20});
    {
        QVideoPainter painter(&texture);
        EXPECT_EQ(QSize(40, 20), painter.image().size());
        EXPECT_EQ(qRgba(0, 0, 0, 0), painter.image().pixel(5, 5));
        EXPECT_TRUE(painter.painter().testRenderHint(QPainter::Antialiasing));
        EXPECT_TRUE(painter.painter().testRenderHint(QPainter::TextAntialiasing));
        EXPECT_TRUE(painter.painter().testRenderHint(QPainter::SmoothPixmapTransform));
        painter.painter().fillRect(QRect(0, 0, 10, 10), Qt::red);
        // A copy taken now does not follow later painting.
        const QImage before = painter.image();
        // fill replaces every pixel, the red square included, and the copy taken before keeps its
        // red.
        painter.fill(QColor(0, 0, 255, 128));
        EXPECT_EQ(qRgba(255, 0, 0, 255), before.pixel(5, 5));
        EXPECT_EQ(qRgba(0, 0, 255, 128), painter.image().pixel(5, 5));
        // Painting alone never reaches the texture; only the end of the painting uploads.
        EXPECT_TRUE(texture.images.isEmpty());
    }
    // Going out of scope uploads.
    ASSERT_EQ(1, texture.images.size());
    EXPECT_EQ(qRgba(0, 0, 255, 128), texture.images.at(0).pixel(30, 15));

    // With power-of-two storage the painting is the picture's size, the
    // part of the storage the texture draws.
    TestRgbTexture pot({64, 32}, {40, 20});
    QVideoPainter potPainter(&pot);
    EXPECT_EQ(QSize(40, 20), potPainter.image().size());
}

TEST(QVideoPainter, BegunAgainUploadsTheFirstTexturesPictureFirst)
{
    TestRgbTexture first({10, 10});
    TestRgbTexture second({20, 20});
    QVideoPainter painter;
    painter.end();   // nothing open: nothing happens
    painter.begin(&first);
    painter.fill(Qt::green);
    // A second begin first ends the open painting, so the first texture gets its green picture
    // before the new image is made.
    painter.begin(&second);
    ASSERT_EQ(1, first.images.size());
    EXPECT_EQ(qRgba(0, 255, 0, 255), first.images.at(0).pixel(9, 9));
    EXPECT_TRUE(second.images.isEmpty());
    EXPECT_EQ(QSize(20, 20), painter.image().size());
    EXPECT_EQ(qRgba(0, 0, 0, 0), painter.image().pixel(0, 0));
    painter.end();
    EXPECT_EQ(1, second.images.size());
    // A second end finds nothing open and uploads nothing, so each texture keeps exactly one
    // picture.
    painter.end();
    EXPECT_EQ(1, second.images.size());
    EXPECT_EQ(1, first.images.size());
}
