#pragma once

#include "GridLayoutSettingsInterface.h"

class GlobalSettingsInterface;
class LocalSettingsInterface;

// The layout settings as the grid view, the video display and the layers use
// them: the settings of the views embedded in the areas, and the editing of
// the grid. The slot order (on from the base's) is binding.
class GridLayoutSettingsInterfaceEx : public GridLayoutSettingsInterface
{
public:
    // Per-server and local settings of the view embedded in the area (child
    // group "a" + the area number); new objects, owned by the caller.
    virtual GlobalSettingsInterface* areaGlobalSettings(int area) = 0;
    virtual LocalSettingsInterface* areaLocalSettings(int area) = 0;
    virtual void removeAreaGlobalSettings(int area) = 0;
    virtual void removeAreaLocalSettings(int area) = 0;
    // Changes the area of that index in the grid (see GridDataInterface).
    virtual bool setRect(int area, const QRect& rect) = 0;
    virtual bool checkRect(int area, const QRect& rect) = 0;
};

Q_DECLARE_INTERFACE(GridLayoutSettingsInterfaceEx, "com.ordex.Kov.GridLayoutSettingsInterfaceEx/1.0")
