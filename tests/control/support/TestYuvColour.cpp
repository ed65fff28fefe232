/*
 * Converts 8-bit RGB to BT.601 studio-range levels: Y from 16 to 235, U and V from 16 to 240, each
 * rounded to nearest. White gives 235, 128, 128.
 */
#include "TestYuvColour.h"

#include <QColor>

#include <cmath>

TestYuvColour TestYuvColour::fromRgb(const QColor& colour)
{
    const double r = colour.red();
    const double g = colour.green();
    const double b = colour.blue();
    return {int(std::lround(16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0)),
            int(std::lround(128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0)),
            int(std::lround(128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0))};
}
