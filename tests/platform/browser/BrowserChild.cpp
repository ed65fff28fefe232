/*
 * Runs a browser control once through every call and prints what it reports, for a parent process
 * that reads its standard output.
 */
#include "BrowserChild.h"

#include "BrowserControl.h"

#include <cstdio>

const char* BrowserChild::argument()
{
    return "--root-child";
}

int BrowserChild::run()
{
    auto print = [](const QString& line) {
        std::printf("%s\n", qUtf8Printable(line));
        // Output to a pipe is buffered, so each line is flushed as soon as it is printed.
        std::fflush(stdout);
    };
    BrowserControl control(nullptr, [&](const QString& line) { print(QStringLiteral("log: ") + line); });
    control.Navigate(QStringLiteral("about:blank"));
    control.GoBack();
    control.GoForward();
    control.Refresh();
    control.Stop();
    control.GoHome();
    print(QStringLiteral("engine: %1").arg(control.hasEngine() ? 1 : 0));
    print(QStringLiteral("url: ") + control.LocationURL());
    print(QStringLiteral("name: ") + control.LocationName());
    return 0;
}
