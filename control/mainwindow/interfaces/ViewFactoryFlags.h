#pragma once

// The flags word of a view factory: where a view of the type may stand and
// which context choices it has. A mask test passes when all its bits are set.
enum ViewFactoryFlags
{
    ViewInPanel = 1,          // may go into a side panel
    ViewInCell = 2,           // may be placed in a grid cell or on an e-map
    ViewAsTab = 4,            // may be a main tab
    ViewBoundToWindow = 8,    // "window"
    ViewStreamChoice = 16,    // "archmode"
    ViewArchivePlayer = 32    // "archnum"
};
