// Loads core by absolute path from the application folder, starts it with the
// log echoed to standard output, lets it run, stops it, and then shows the last
// lines of the log file that core wrote.
#include "IfApp.h"
#include "IfCmdLine.h"
#include "IfConnectionManager.h"
#include "IfCoreDll.h"
#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfObjectManager.h"
#include "IfVideoChannel.h"
#include "IfVideoStream.h"
#include "QCoreCallbackDirect.h"
#include "QIfPtr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QElapsedTimer>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Written only by onSignal, which is why it has the sig_atomic_t type. The run loop reads it every
// 100 ms.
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
    // Without a command line the default folder is used. An empty value goes to the application
    // folder below.
    QString folder = cmdLine ? cmdLine->value("log_path", dataDir + "/logs").toString() : dataDir + "/logs";
    if (folder.isEmpty())
        folder = appDir + "/logs";
    // A relative folder is resolved against the working directory and then cleaned.
    return QDir::cleanPath(QDir::current().absoluteFilePath(folder));
}

// The highest numbered file present is the one written last.
QString newestLogFile(const QString& folder)
{
    // Only log4, log3 and log2 are checked. log1.txt is returned without checking, so if it is
    // missing printTail reports that.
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
    // Dropping the empty piece after the final newline keeps it from counting as one of the last
    // lines.
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    std::printf("---- last lines of %s ----\n", qPrintable(path));
    // With 50 lines and a count of 20, printing starts at index 30. With fewer lines than the
    // count, every line is printed.
    for (int i = qMax(0, lines.size() - count); i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        // CRLF line ends lose their '\r'. fwrite prints the raw bytes, so a '%' in the log is
        // never read as a format.
        if (line.endsWith('\r'))
            line.chop(1);
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
        std::fputc('\n', stdout);
    }
    return true;
}

// The profile under which the run keeps its server list.
const char* const kProfile = "corerun";

const char* const kUsage =
    "usage: kov-corerun [--ovra-port PORT] [--ovra-address ADDRESS] [--ovra-cameras N] [--seconds N]\n"
    "                   [-<core option> [value] ...]\n"
    "Loads core from this program's folder, starts it with its log echoed here, lets it run,\n"
    "stops it and prints the last lines of its log file.\n"
    "  --ovra-port PORT      connect core to the recording server on PORT (1 to 65535) and\n"
    "                        print the decoded pictures per second of its cameras\n"
    "  --ovra-address ADDR   the recording server's address (default 127.0.0.1)\n"
    "  --ovra-cameras N      cameras to watch, 0 to 32 (default 4)\n"
    "  --seconds N           how long to run; 0 runs until interrupted\n"
    "                        (default 10 with a recording server, 3 without)\n"
    "  -h, --help            print this and start nothing\n"
    "Arguments with one dash go to core as its options, for example\n"
    "-log_path DIR -settings_path DIR. Without them core uses the home folder.\n";

// What the run's own options ask for.
struct RunOptions
{
    int ovraPort = 0;
    QString ovraAddress = QStringLiteral("127.0.0.1");
    int ovraCameras = 4;
    int seconds = -1; // not given
};

enum class Parse { Run, Help, Error };

// Takes the run's own options ("--name value") out of `arguments`; what
// stays goes to core. Anything with two dashes that is not ours, a missing
// value or a number out of range is an error with its reason in `error`.
Parse takeRunOptions(QStringList& arguments, RunOptions* options, QString* error)
{
    const auto number = [error](const QString& name, const QString& text, int low, int high, int* out) {
        bool ok = false;
        const int value = text.toInt(&ok);
        if (!ok || value < low || value > high) {
            *error = QString("%1 needs a number from %2 to %3, not \"%4\"").arg(name).arg(low).arg(high).arg(text);
            return false;
        }
        *out = value;
        return true;
    };
    QStringList rest;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Index 0 is the program path. Words without a dash, such as values of core options, stay
        // for core.
        if (i == 0 || !argument.startsWith(QLatin1Char('-'))) {
            rest << argument;
            continue;
        }
        if (argument == "--help" || argument == "-h" || argument == "-help")
            return Parse::Help;
        // Single-dash options go to core. Their values pass through the check above.
        if (!argument.startsWith(QLatin1String("--"))) {
            rest << argument;
            continue;
        }
        const bool known = argument == "--ovra-port" || argument == "--ovra-address" || argument == "--ovra-cameras"
            || argument == "--seconds";
        if (!known) {
            *error = QString("unknown option %1").arg(argument);
            return Parse::Error;
        }
        if (i + 1 >= arguments.size()) {
            *error = QString("%1 needs a value").arg(argument);
            return Parse::Error;
        }
        // The next argument is taken as the value even if it starts with dashes.
        const QString value = arguments.at(++i);
        bool ok = true;
        if (argument == "--ovra-port")
            ok = number(argument, value, 1, 65535, &options->ovraPort);
        else if (argument == "--ovra-cameras")
            ok = number(argument, value, 0, 32, &options->ovraCameras);
        else if (argument == "--seconds")
            ok = number(argument, value, 0, 24 * 3600, &options->seconds);
        else
            options->ovraAddress = value;
        if (!ok)
            return Parse::Error;
    }
    // arguments changes only on a successful parse. After Help or Error, options may be partly
    // filled and are not used.
    arguments = rest;
    return Parse::Run;
}

// Writes a server list of one recording server, as the control leaves it
// among the global settings of a profile.
void writeServerList(const QString& settingsPath, const QString& address, int port)
{
    // The file lands under the settings folder, in core/global/corerun.
    QSettings file(settingsPath + "/core/global/" + kProfile + "/OvraConnectionManager.ini", QSettings::IniFormat);
    file.setValue("OvraConnectionManager/servers", 1);
    file.setValue("OvraConnectionManager.server0/address", address);
    file.setValue("OvraConnectionManager.server0/port", port);
    file.setValue("OvraConnectionManager.server0/login", QString());
    file.setValue("OvraConnectionManager.server0/password", QString());
    // The write is flushed now, because the file is written before core is started.
    file.sync();
}

// Counts the decoded pictures that reach stream 2 of one camera's live channel.
class CameraWatch
{
public:
    CameraWatch(IfApp* app, const QString& name) : m_name(name)
    {
        void* out = nullptr;
        // If the channel is not found, the watch keeps a null stream and its count stays at 0.
        if (!app->objectManager()->queryObject(name, IfVideoChannel::IID, &out))
            return;
        // The pointer queryObject filled in is handed to m_channel with adopt.
        m_channel.adopt(static_cast<IfVideoChannel*>(out));
        m_stream = m_channel->stream(2);
        if (!m_stream)
            return;
        // The callback holds `this`, so the watch must outlive the subscription. The destructor
        // ends both.
        m_callback = QIfPtr<IfCallbackProxy>(
            new QCoreCallbackDirect<CameraWatch>(m_stream->frameNotify(), this, &CameraWatch::onFrame));
        m_stream->subscribeLive(this, 1920, 1080);
    }

    ~CameraWatch()
    {
        if (m_stream)
            m_stream->unsubscribeLive(this);
        if (m_callback)
            m_callback->disconnect();
    }

    const QString& name() const { return m_name; }
    // Returns the pictures counted since the last call and resets the count to 0 in one atomic
    // step. onFrame adds to the same counter.
    int take() { return m_pictures.exchange(0); }

    void onFrame(IfUnknownObject* object, void*, int)
    {
        QIfPtr<IfFrame> frame = QIfPtr<IfFrame>::queryFrom(object);
        // Only YUV 4:2:0 frames are counted.
        if (frame && frame->meta()->format() == IfFrameMeta::FormatYuv420)
            m_pictures.fetch_add(1);
    }

private:
    QString m_name;
    QIfPtr<IfVideoChannel> m_channel;
    IfVideoStream* m_stream = nullptr;
    QIfPtr<IfCallbackProxy> m_callback;
    std::atomic<int> m_pictures{0};
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // logFolder builds the data folder from this name.
    QCoreApplication::setApplicationName("KOV");
    QCoreApplication::setOrganizationName("Ordexsystems");

    QStringList arguments = QCoreApplication::arguments();
    RunOptions options;
    QString error;
    switch (takeRunOptions(arguments, &options, &error)) {
    case Parse::Help:
        std::fputs(kUsage, stdout);
        return 0;
    case Parse::Error:
        std::fprintf(stderr, "kov-corerun: %s\n%s", qPrintable(error), kUsage);
        // Exit code 2 for a bad command line. Failures to load or start core give 1.
        return 2;
    case Parse::Run:
        break;
    }
    const int ovraPort = options.ovraPort;
    const QString ovraAddress = options.ovraAddress;
    const int ovraCameras = options.ovraCameras;
    // With a recording server to watch, the run ends by itself after 10 s
    // unless told otherwise, so that it never hangs unattended.
    const int seconds = options.seconds >= 0 ? options.seconds : (ovraPort > 0 ? 10 : 3);

    // The server list goes into settings of the run's own, unless a settings
    // folder is given.
    QTemporaryDir settingsDir;
    if (ovraPort > 0) {
        QString settingsPath;
        const int at = arguments.indexOf("-settings_path");
        // Index 0 is the program path, and the option needs a following value. Otherwise the
        // temporary folder is passed to core as -settings_path.
        if (at > 0 && at + 1 < arguments.size()) {
            settingsPath = arguments.at(at + 1);
        } else {
            settingsPath = settingsDir.path();
            arguments << "-settings_path" << settingsPath;
        }
        writeServerList(settingsPath, ovraAddress, ovraPort);
    }

    const QString appDir = QCoreApplication::applicationDirPath();
    // QLibrary adds the platform's prefix and suffix to "core".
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

    // The handlers are installed only once core has started. Before that, an interrupt ends the
    // process at once.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    IfApp* app = dll->app();
    std::vector<std::unique_ptr<CameraWatch>> cameras;
    if (ovraPort > 0 && app && app->connectionManager()) {
        // A failed connect is reported, but the cameras are still watched.
        if (!app->connectionManager()->connect(kProfile, "operator", QString()))
            std::fprintf(stderr, "Can't connect core to the profile.\n");
        for (int i = 0; i < ovraCameras; ++i)
            cameras.push_back(std::make_unique<CameraWatch>(app, QString("video.live.0.ovra.001.%1").arg(i)));
    }

    QElapsedTimer second;
    second.start();
    // Each pass sleeps 100 ms, so seconds * 10 passes last about that many seconds: 3 gives 30
    // passes.
    for (int tenths = 0; !s_interrupted && (seconds <= 0 || tenths < seconds * 10); ++tenths) {
        QThread::msleep(100);
        // About once a second, each camera's count is printed and reset through take().
        if (!cameras.empty() && second.elapsed() >= 1000) {
            second.restart();
            QString line = "decoded frames/s:";
            for (const auto& camera : cameras)
                line += QString(" %1=%2").arg(camera->name().section('.', -1)).arg(camera->take());
            std::printf("%s\n", qPrintable(line));
            // Flushed so each line shows up at once when the output is piped.
            std::fflush(stdout);
        }
    }

    // The watches unsubscribe while core and its connection are still up.
    cameras.clear();
    if (ovraPort > 0 && app && app->connectionManager())
        app->connectionManager()->disconnect();
    // The folder is found before dll->stop(), because it reads the command line of the live app.
    const QString folder = logFolder(app, appDir);
    dll->stop();
    library.unload();
    // The log is read only after core has stopped and been unloaded, so its final lines are in the
    // file.
    return printTail(newestLogFile(folder), kTailLines) ? 0 : 1;
}
