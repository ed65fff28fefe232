#pragma once

class AppLogInterface;
class QWidget;

// Our browser library, loaded by absolute path from the application folder
// the first time a browser is shown, so the browser engine enters a process
// only when it is needed. The controls it makes are driven by name.
class QBrowserControlLibrary
{
public:
    // A new browser control in parent, or null when the library cannot be
    // loaded (one line in the log then). The log must outlive the control.
    static QWidget* createControl(QWidget* parent, AppLogInterface* log);

private:
    QBrowserControlLibrary() = delete;
};
