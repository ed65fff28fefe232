#pragma once

#include "KovBrowserExport.h"

class QString;
class QWidget;

// The one entry point of the browser library for programs that load it by
// path at run time and then drive the control by name only, so the browser
// engine is loaded into a process only when a browser is actually shown.

// Receives the control's log lines, with the context given at creation.
typedef void (*KovBrowserLogFunction)(void* context, const QString& line);

// A new BrowserControl as a plain widget; log may be null (lines then go to
// qWarning). The context must outlive the control.
extern "C" KOVBROWSER_EXPORT QWidget* kovCreateBrowserControl(QWidget* parent, KovBrowserLogFunction log,
                                                              void* logContext);
