#pragma once

#include <QImage>

// Drives a PTZ camera through a grid of positions, takes one picture at each
// and blends them into a panorama image, which it keeps in the settings.
class IfPtzPanoramaCreatorObserver
{
public:
    // Starts a creation over a grid of columns x rows positions into a
    // panorama of width x height pixels. Only to be called while idle.
    virtual void create(int columns, int rows, int width, int height) = 0;
    // True while no creation runs.
    virtual bool isIdle() = 0;
    // The panorama scaled into width x height keeping its aspect ratio; a null
    // image while there is none.
    virtual QImage image(int width, int height) = 0;

    virtual ~IfPtzPanoramaCreatorObserver() = default;
};
