// The panorama blend: colour conversion, weighting by the distance to a
// picture's edge, the horizontal wrap, the cut at the bottom and rendering.

#include "QPtzPanoramaCreator.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

namespace {

// A YUV 4:2:0 picture with its planes as the resizer leaves them.
struct Picture
{
    int width;
    int height;
    int strideUV;
    std::vector<uchar> y;
    std::vector<uchar> u;
    std::vector<uchar> v;

    Picture(int w, int h, uchar luma, uchar cb = 128, uchar cr = 128)
        : width(w)
        , height(h)
        , strideUV((w + 1) / 2)
        , y(size_t(w * h), luma)
        , u(size_t(strideUV * ((h + 1) / 2)), cb)
        , v(size_t(strideUV * ((h + 1) / 2)), cr)
    {
    }

    void addTo(QPtzPanoramaCreator& creator, int x, int atY) const
    {
        creator.add(y.data(), u.data(), v.data(), width, strideUV, height, x, atY);
    }
};

// Blue, green, red of one panorama pixel as rendered.
std::array<int, 3> pixel(QPtzPanoramaCreator& creator, int x, int y)
{
    std::vector<uchar> out(size_t(creator.bufferSize()));
    creator.render(out.data(), int(out.size()));
    const size_t i = size_t(4 * (y * creator.width() + x));
    return {out[i], out[i + 1], out[i + 2]};
}

using Bgr = std::array<int, 3>;
const Bgr kUntouched{0, 0, 0};

} // namespace

TEST(PtzPanoramaCreator, OnePictureGivesItsOwnLimitedColour)
{
    struct Case
    {
        uchar y, u, v;
        Bgr expected;
    };
    // Full-range conversion, truncated toward zero and limited to 0..255.
    const Case cases[] = {
        {100, 128, 128, {100, 100, 100}},
        {250, 128, 255, {250, 159, 255}}, // red 428 limited, green 159.3
        {10, 255, 128, {235, 0, 10}},     // blue 235.04, green -33.7 limited
        {128, 0, 0, {0, 255, 0}},         // green 128 + 44.05 + 91.41
    };
    for (const Case& c : cases) {
        QPtzPanoramaCreator creator(16, 8);
        Picture(8, 4, c.y, c.u, c.v).addTo(creator, 0, 0);
        EXPECT_EQ(c.expected, pixel(creator, 1, 1)) << int(c.y) << "/" << int(c.u) << "/" << int(c.v);
        EXPECT_EQ(c.expected, pixel(creator, 7, 3));
        EXPECT_EQ(kUntouched, pixel(creator, 8, 0));
        EXPECT_EQ(kUntouched, pixel(creator, 0, 4));
    }
}

TEST(PtzPanoramaCreator, OverlapsAreWeightedByTheDistanceToEachPicturesEdge)
{
    // Equal weights: the mean, truncated.
    {
        QPtzPanoramaCreator creator(8, 4);
        Picture(4, 4, 100).addTo(creator, 0, 0);
        Picture(4, 4, 201).addTo(creator, 0, 0);
        EXPECT_EQ((Bgr{150, 150, 150}), pixel(creator, 1, 1));
    }
    // At column 2, row 1 the first picture's pixel lies two from its edge
    // (weight 4), the second's on its left edge (weight 1).
    {
        QPtzPanoramaCreator creator(8, 4);
        Picture(4, 4, 0).addTo(creator, 0, 0);
        Picture(4, 4, 200).addTo(creator, 2, 0);
        EXPECT_EQ((Bgr{40, 40, 40}), pixel(creator, 2, 1));
        EXPECT_EQ((Bgr{0, 0, 0}), pixel(creator, 1, 1));
        EXPECT_EQ((Bgr{200, 200, 200}), pixel(creator, 4, 1));
    }
    // The middle column of an odd width weighs nothing and leaves the pixel.
    {
        QPtzPanoramaCreator creator(8, 4);
        Picture(5, 4, 90).addTo(creator, 0, 0);
        EXPECT_EQ((Bgr{90, 90, 90}), pixel(creator, 1, 1));
        EXPECT_EQ(kUntouched, pixel(creator, 2, 1));
        EXPECT_EQ((Bgr{90, 90, 90}), pixel(creator, 3, 1));
    }
}

TEST(PtzPanoramaCreator, PicturesWrapAtTheRightEdgeAndAreCutAtTheBottom)
{
    QPtzPanoramaCreator creator(16, 8);
    Picture(8, 4, 120).addTo(creator, 12, 0);
    for (int x : {12, 15, 0, 3})
        EXPECT_EQ((Bgr{120, 120, 120}), pixel(creator, x, 1)) << x;
    for (int x : {4, 11})
        EXPECT_EQ(kUntouched, pixel(creator, x, 1)) << x;

    // Rows 6 and 7 take the picture's first two rows, which share its first
    // chroma row (grey here); the second chroma row would be blue.
    Picture cut(8, 4, 100);
    std::fill(cut.u.begin() + cut.strideUV, cut.u.end(), uchar(255));
    cut.addTo(creator, 0, 6);
    EXPECT_EQ((Bgr{100, 100, 100}), pixel(creator, 2, 7));
    EXPECT_EQ((Bgr{100, 100, 100}), pixel(creator, 2, 6));
}

TEST(PtzPanoramaCreator, RenderWritesWholePixelsThatFit)
{
    QPtzPanoramaCreator creator(4, 2);
    Picture(4, 2, 250, 128, 255).addTo(creator, 0, 0);
    ASSERT_EQ(4 * 2 * 4, creator.bufferSize());

    std::vector<uchar> full(size_t(creator.bufferSize()) + 4, 0xAA);
    EXPECT_EQ(creator.bufferSize(), creator.render(full.data(), creator.bufferSize()));
    // Blue, green, red, 255: a 32-bit ARGB pixel in little-endian memory.
    const std::vector<uchar> last(full.end() - 8, full.end() - 4);
    EXPECT_EQ((std::vector<uchar>{250, 159, 255, 255}), last);
    EXPECT_EQ(0xAA, full.back());

    std::vector<uchar> shorter(size_t(creator.bufferSize()), 0xAA);
    EXPECT_EQ(creator.bufferSize() - 4, creator.render(shorter.data(), creator.bufferSize() - 1));
    EXPECT_EQ((std::vector<uchar>{0xAA, 0xAA, 0xAA, 0xAA}), std::vector<uchar>(shorter.end() - 4, shorter.end()));

    EXPECT_EQ(0, creator.render(shorter.data(), 3));
}

// A size whose buffer of 32-bit pixels an int cannot count: the creator
// holds and blends nothing, and tells a buffer size of 0, never one that
// wrapped around.
TEST(PtzPanoramaCreator, ASizeWhoseBufferAnIntCannotCountHoldsNothing)
{
    const struct
    {
        int width;
        int height;
    } cases[] = {{46341, 46341}, {INT_MAX, 2}, {65536, 65536}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        QPtzPanoramaCreator creator(c.width, c.height);
        EXPECT_EQ(0, creator.bufferSize());
        Picture(4, 2, 250).addTo(creator, 0, 0);
        std::vector<uchar> out(16, 0xAA);
        EXPECT_EQ(0, creator.render(out.data(), int(out.size())));
        EXPECT_EQ(std::vector<uchar>(16, 0xAA), out);
    }
}
