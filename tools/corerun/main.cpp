// Loads core by absolute path from the application folder, starts it with the
// log echoed to standard output, lets it run, stops it, and then shows the last
// lines of the log file that core wrote.
#include "IfApp.h"
#include "IfCmdLine.h"
#include "IfCoreDll.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QStringList>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t s_interrupted = 0;

constexpr int kTailLines = 20;

void onSignal(int)
{
    s_interrupted = 1;
}

// The folder core logs into: the option "log_path" (given without a value: the
// application folder + "/logs"), by default the data folder + "/logs".
QString logFolder(IfApp* app, const QString& appDir)
{
    const QString dataDir = QDir::homePath() + "/" + QCoreApplication::applicationName();
    IfCmdLine* cmdLine = app ? app->cmdLine() : nullptr;
    QString folder = cmdLine ? cmdLine->value("log_path", dataDir + "/logs").toString() : dataDir + "/logs";
    if (folder.isEmpty())
        folder = appDir + "/logs";
    return QDir::cleanPath(QDir::current().absoluteFilePath(folder));
}

// The highest numbered file present is the one written last.
QString newestLogFile(const QString& folder)
{
    for (int number = 4; number > 1; --number) {
        const QString path = folder + QString("/log%1.txt").arg(number);
        if (QFile::exists(path))
            return path;
    }
    return folder + "/log1.txt";
}

bool printTail(const QString& path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Can't read the log file %s\n", qPrintable(path));
        return false;
    }
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    std::printf("---- last lines of %s ----\n", qPrintable(path));
    for (int i = qMax(0, lines.size() - count); i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
        std::fputc('\n', stdout);
    }
    return true;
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

    const QString folder = logFolder(dll->app(), appDir);
    dll->stop();
    library.unload();
    return printTail(newestLogFile(folder), kTailLines) ? 0 : 1;
}
