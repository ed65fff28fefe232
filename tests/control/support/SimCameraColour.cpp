/*
 * Converts a simulated camera's YUV colour to RGB with studio-range coefficients, rounding each
 * channel and clamping it to 0..255.
 */
#include "SimCameraColour.h"

#include <QtGlobal>

QColor studioRgb(const ovrasim::OvraSimColour& c)
{
    const double y = 1.164 * (c.y - 16);
    const auto clamp = [](double v) { return qBound(0, int(v + 0.5), 255); };
    return QColor(clamp(y + 1.596 * (c.v - 128)), clamp(y - 0.392 * (c.u - 128) - 0.813 * (c.v - 128)),
                  clamp(y + 2.017 * (c.u - 128)));
}
