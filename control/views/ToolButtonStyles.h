#pragma once

// Whether a number read from settings or drag data names one of Qt's tool
// button styles (icon only up to follow style); any other number is kept as
// given but never handed to a button.
inline bool isToolButtonStyle(int style)
{
    return style >= 0 && style <= 4;
}
