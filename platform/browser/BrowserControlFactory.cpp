/*
 * Builds a BrowserControl and turns an optional C log function and its context into the control's
 * log sink.
 */
#include "BrowserControlFactory.h"

#include "BrowserControl.h"

QWidget* kovCreateBrowserControl(QWidget* parent, KovBrowserLogFunction log, void* logContext)
{
    BrowserControl::LogSink sink;
    if (log)
        sink = [log, logContext](const QString& line) { log(logContext, line); };
    return new BrowserControl(parent, sink);
}
