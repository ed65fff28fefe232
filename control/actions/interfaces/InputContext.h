#pragma once

#include <QMetaType>

// What the mouse does over the video; a 32-bit int in signals and slots.
enum InputContext : int {
    InputContextDefault = 0,
    InputContextPtz = 1,
    InputContextView = 2,
    InputContextZoom = 3,
    InputContextText = 4,
};

Q_DECLARE_METATYPE(InputContext)
