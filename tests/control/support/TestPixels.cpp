/*
 * Implements the pixel helpers used by GL readback and grab tests. Checks compare red, green and
 * blue only. The contrast measures turn colours into relative luminance first. Pictures go into
 * the test log directory, named after the running googletest test. strongestContrast builds on
 * commonestColour, measuring each pixel in the area against the area's most frequent colour.
 */
#include "TestPixels.h"

#include <QDir>
#include <QHash>
#include <QIcon>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

::testing::AssertionResult pixelNear(const QImage& image, const QPoint& at, const QColor& expected, int tolerance)
{
    // Points outside the picture fail with a message instead of reading pixelColor's invalid
    // result.
    if (!image.valid(at))
        return ::testing::AssertionFailure() << "(" << at.x() << ", " << at.y() << ") is outside the "
                                             << image.width() << " x " << image.height() << " picture";
    const QColor actual = image.pixelColor(at);
    // Alpha is never compared. With expected (255, 0, 0) and tolerance 8, a pixel of (250, 6, 3)
    // passes, but (246, 0, 0) does not.
    const bool near = std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
    auto describe = [](const QColor& c) {
        return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()).toStdString();
    };
    if (near)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << at.x() << ", " << at.y() << ") is " << describe(actual)
                                         << ", expected " << describe(expected) << " within " << tolerance;
}

QString saveTestImage(const QImage& image, const QString& tag)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test, the name falls back to "test".
    QString name = test ? QStringLiteral("%1.%2").arg(test->test_suite_name(), test->name()) : QStringLiteral("test");
    // Parameterised names such as "Inst/Suite.Case/0" contain slashes, which would otherwise be
    // read as directories in the path.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    QDir().mkpath(QStringLiteral(KOV_TEST_LOG_DIR));
    // KOV_TEST_LOG_DIR must be a string literal, since it is joined to the pattern at compile
    // time.
    const QString path = QStringLiteral(KOV_TEST_LOG_DIR "/%1-%2.png").arg(name, tag);
    image.save(path);
    return path;
}

void saveTestImageOnFailure(const QImage& image, const QString& tag)
{
    // HasFailure covers any failure of the current test so far, not only this check.
    if (::testing::Test::HasFailure())
        std::fprintf(stderr, "picture saved as %s\n", qPrintable(saveTestImage(image, tag)));
}

namespace {

double testPixelsLuminance(const QColor& colour)
{
    // Turns an sRGB channel from 0 to 1 into linear light, using a straight line below the
    // threshold and a 2.4 power above it.
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = testPixelsLuminance(a);
    const double lb = testPixelsLuminance(b);
    // The 0.05 keeps the ratio finite. White against black gives 1.05 / 0.05 = 21, and any colour
    // against itself gives 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor commonestColour(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> counts;
    // Only the part of the area inside the picture is counted.
    const QRect inside = area.intersected(image.rect());
    // An area with no pixels inside the picture returns QColor(0), which is opaque black.
    QRgb best = 0;
    int bestCount = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            // Alpha is forced to opaque, so pixels that differ only in alpha count as one colour.
            const QRgb p = image.pixel(x, y) | 0xff000000u;
            const int n = ++counts[p];
            // The comparison is strict, so on a tie the colour that reached the shared count first
            // in row-by-row scan order is kept.
            if (n > bestCount) {
                bestCount = n;
                best = p;
            }
        }
    return QColor(best);
}

double strongestContrast(const QImage& image, const QRect& area)
{
    const QColor ground = commonestColour(image, area);
    const QRect inside = area.intersected(image.rect());
    // Starts at 1, the lowest possible ratio, which is also the result for an empty area or a
    // single-colour area.
    double strongest = 1.0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            strongest = std::max(strongest, contrastRatio(QColor(image.pixel(x, y)), ground));
    return strongest;
}

QImage iconImage(const QIcon& icon)
{
    // Converting to ARGB32 puts every icon in one format, so the images can be compared directly.
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}
