#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>

#include <gtest/gtest.h>

// Pixel checks of GL readbacks and widget grabs.

// Each of red, green and blue within `tolerance` of the expected colour's.
::testing::AssertionResult pixelNear(const QImage& image, const QPoint& at, const QColor& expected, int tolerance);

// Saves the picture beside the test log (ctest's Testing/Temporary of the
// build), named after the running test and the tag, and returns the path.
// Pixel tests call it when they failed, so the picture can be looked at.
QString saveTestImage(const QImage& image, const QString& tag);

// saveTestImage when the running test has failed so far.
void saveTestImageOnFailure(const QImage& image, const QString& tag);
