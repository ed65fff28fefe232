#pragma once

#include "PixkernExport.h"

// Start and end of the media library. Each start is paired with one end;
// the library keeps working state (conversion contexts) between the first
// start and the last end and releases it then. Objects of the library that
// are still alive stay usable after the end.
PIXKERN_EXPORT bool initPixkernLibrary();
PIXKERN_EXPORT bool exitPixkernLibrary();
