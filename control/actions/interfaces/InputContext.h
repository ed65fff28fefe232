#pragma once

#include <QMetaType>

// What the mouse, the keyboard and the other input devices are working on.
// Carried as a plain int in signals and slots; any value is stored as it stands.
enum InputContext : int {
    InputContextDefault = 0,
    InputContextPtz = 1,
    InputContextView = 2,
    InputContextZoom = 3,
    InputContextText = 4,
};

Q_DECLARE_METATYPE(InputContext)
