#include "TestPixels.h"

#include <QDir>

#include <cstdio>
#include <cstdlib>

::testing::AssertionResult pixelNear(const QImage& image, const QPoint& at, const QColor& expected, int tolerance)
{
    if (!image.valid(at))
        return ::testing::AssertionFailure() << "(" << at.x() << ", " << at.y() << ") is outside the "
                                             << image.width() << " x " << image.height() << " picture";
    const QColor actual = image.pixelColor(at);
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
    QString name = test ? QStringLiteral("%1.%2").arg(test->test_suite_name(), test->name()) : QStringLiteral("test");
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    QDir().mkpath(QStringLiteral(KOV_TEST_LOG_DIR));
    const QString path = QStringLiteral(KOV_TEST_LOG_DIR "/%1-%2.png").arg(name, tag);
    image.save(path);
    return path;
}

void saveTestImageOnFailure(const QImage& image, const QString& tag)
{
    if (::testing::Test::HasFailure())
        std::fprintf(stderr, "picture saved as %s\n", qPrintable(saveTestImage(image, tag)));
}
