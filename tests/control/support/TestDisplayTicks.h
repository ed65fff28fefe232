#pragma once

#include <QtGlobal>

class QVideoDisplay;

// Watches a running display's tick loop from the test's thread: its counters
// are read under the display's mutex, the event loop runs while waiting.
class TestDisplayTicks
{
public:
    // The ticks due so far.
    static qint64 ticks(QVideoDisplay& display);
    // The ticks that drew a picture so far.
    static qint64 drawn(QVideoDisplay& display);
    // Waits for the given number of ticks more to be due.
    static bool waitTicks(QVideoDisplay& display, qint64 count, int timeoutMs);
    // Waits until twelve ticks in a row drew nothing.
    static bool waitIdle(QVideoDisplay& display, int timeoutMs);
};
