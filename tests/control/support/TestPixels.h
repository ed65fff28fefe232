#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

class QIcon;

// Pixel checks of GL readbacks and widget grabs.

// Each of red, green and blue within `tolerance` of the expected colour's.
::testing::AssertionResult pixelNear(const QImage& image, const QPoint& at, const QColor& expected, int tolerance);

// Saves the picture beside the test log (ctest's Testing/Temporary of the
// build), named after the running test and the tag, and returns the path.
// Pixel tests call it when they failed, so the picture can be looked at.
QString saveTestImage(const QImage& image, const QString& tag);

// saveTestImage when the running test has failed so far.
void saveTestImageOnFailure(const QImage& image, const QString& tag);

// The contrast ratio of two colours (1 to 21), as the web's accessibility
// guidelines reckon it: 4.5 reads as text, 3 as a symbol.
double contrastRatio(const QColor& a, const QColor& b);

// The commonest colour of a part of the picture, and the contrast ratio of
// the pixel there that stands out most from it.
QColor commonestColour(const QImage& image, const QRect& area);
double strongestContrast(const QImage& image, const QRect& area);

// The icon drawn at 32 x 32 as ARGB32, for comparing icons.
QImage iconImage(const QIcon& icon);
