#pragma once

// Keeps the OpenGL driver libraries loaded now (Mesa's) mapped until the
// process ends.
//
// Qt's GLX integration loads Mesa's driver at start-up and unloads it at
// exit, before LeakSanitizer's check. On some processors Mesa's CPU detection
// keeps an allocation that only the driver's own globals point to; once the
// driver is gone the check reports it as a leak of an unknown module, which
// no suppression can name. Pinned, the driver's globals are still scanned at
// the check, and a real leak in it still shows its library's name.
void pinLoadedGlDrivers();
