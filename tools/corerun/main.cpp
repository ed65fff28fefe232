// Loads core by absolute path from the application folder, starts it with the
// log echoed to standard output, lets it run, and stops it.
#include "IfApp.h"
#include "IfCoreDll.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QStringList>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t s_interrupted = 0;

void onSignal(int)
{
    s_interrupted = 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName("KOV");
    QCoreApplication::setOrganizationName("Ordexsystems");

    QStringList arguments = QCoreApplication::arguments();
    int seconds = 3;
    const int at = arguments.indexOf("--seconds");
    if (at > 0 && at + 1 < arguments.size()) {
        seconds = arguments.at(at + 1).toInt();
        arguments.erase(arguments.begin() + at, arguments.begin() + at + 2);
    }

    const QString appDir = QCoreApplication::applicationDirPath();
    QLibrary library(appDir + "/core");
    if (!library.load()) {
        std::fprintf(stderr, "Can't load core: %s\n", qPrintable(library.errorString()));
        return 1;
    }
    using CoreDllFn = IfCoreDll* (*)();
    auto coreDll = reinterpret_cast<CoreDllFn>(library.resolve("coreDll"));
    IfCoreDll* dll = coreDll ? coreDll() : nullptr;
    if (!dll || !dll->start(appDir, arguments, 1)) {
        std::fprintf(stderr, "Can't start core.\n");
        return 1;
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    for (int tenths = 0; !s_interrupted && (seconds <= 0 || tenths < seconds * 10); ++tenths)
        QThread::msleep(100);

    dll->stop();
    library.unload();
    return 0;
}
