#pragma once

#include <QString>

// One entry of the startup window list.
struct QWindowSettings
{
    bool enabled = false;
    bool locked = false;
    QString title;
    int monitor = 0;
};
