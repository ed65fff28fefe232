#pragma once

#include "OvraSimPicture.h"

#include <QColor>

// The RGB colour a simulated camera's YUV colour shows as: BT.601 studio
// range, as the renderer converts it.
QColor studioRgb(const ovrasim::OvraSimColour& colour);
