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

// The profile under which the run keeps its server list.
const char* const kProfile = "corerun";

// Takes "--name value" out of the arguments; `fallback` when it is missing.
QString takeOption(QStringList& arguments, const QString& name, const QString& fallback)
{
    const int at = arguments.indexOf(name);
    if (at <= 0 || at + 1 >= arguments.size())
        return fallback;
    const QString value = arguments.at(at + 1);
    arguments.erase(arguments.begin() + at, arguments.begin() + at + 2);
    return value;
}

// Writes a server list of one recording server, as the control leaves it
// among the global settings of a profile.
void writeServerList(const QString& settingsPath, const QString& address, int port)
{
    QSettings file(settingsPath + "/core/global/" + kProfile + "/OvraConnectionManager.ini", QSettings::IniFormat);
    file.setValue("OvraConnectionManager/servers", 1);
    file.setValue("OvraConnectionManager.server0/address", address);
    file.setValue("OvraConnectionManager.server0/port", port);
    file.setValue("OvraConnectionManager.server0/login", QString());
    file.setValue("OvraConnectionManager.server0/password", QString());
    file.sync();
}

// Counts the decoded pictures that reach stream 2 of one camera's live channel.
class CameraWatch
{
public:
    CameraWatch(IfApp* app, const QString& name) : m_name(name)
    {
        void* out = nullptr;
        if (!app->objectManager()->queryObject(name, IfVideoChannel::IID, &out))
            return;
        m_channel.adopt(static_cast<IfVideoChannel*>(out));
        m_stream = m_channel->stream(2);
        if (!m_stream)
            return;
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
    int take() { return m_pictures.exchange(0); }

    void onFrame(IfUnknownObject* object, void*, int)
    {
        QIfPtr<IfFrame> frame = QIfPtr<IfFrame>::queryFrom(object);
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
    QCoreApplication::setApplicationName("KOV");
    QCoreApplication::setOrganizationName("Ordexsystems");

    QStringList arguments = QCoreApplication::arguments();
    // With a recording server to watch, the run ends by itself after 10 s
    // unless told otherwise, so that it never hangs unattended.
    const int ovraPort = takeOption(arguments, "--ovra-port", "0").toInt();
    const QString ovraAddress = takeOption(arguments, "--ovra-address", "127.0.0.1");
    const int ovraCameras = qBound(0, takeOption(arguments, "--ovra-cameras", "4").toInt(), 32);
    int seconds = takeOption(arguments, "--seconds", ovraPort > 0 ? "10" : "3").toInt();

    // The server list goes into settings of the run's own, unless a settings
    // folder is given.
    QTemporaryDir settingsDir;
    if (ovraPort > 0) {
        QString settingsPath;
        const int at = arguments.indexOf("-settings_path");
        if (at > 0 && at + 1 < arguments.size()) {
            settingsPath = arguments.at(at + 1);
        } else {
            settingsPath = settingsDir.path();
            arguments << "-settings_path" << settingsPath;
        }
        writeServerList(settingsPath, ovraAddress, ovraPort);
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

    IfApp* app = dll->app();
    std::vector<std::unique_ptr<CameraWatch>> cameras;
    if (ovraPort > 0 && app && app->connectionManager()) {
        if (!app->connectionManager()->connect(kProfile, "operator", QString()))
            std::fprintf(stderr, "Can't connect core to the profile.\n");
        for (int i = 0; i < ovraCameras; ++i)
            cameras.push_back(std::make_unique<CameraWatch>(app, QString("video.live.0.ovra.001.%1").arg(i)));
    }

    QElapsedTimer second;
    second.start();
    for (int tenths = 0; !s_interrupted && (seconds <= 0 || tenths < seconds * 10); ++tenths) {
        QThread::msleep(100);
        if (!cameras.empty() && second.elapsed() >= 1000) {
            second.restart();
            QString line = "decoded frames/s:";
            for (const auto& camera : cameras)
                line += QString(" %1=%2").arg(camera->name().section('.', -1)).arg(camera->take());
            std::printf("%s\n", qPrintable(line));
            std::fflush(stdout);
        }
    }

    cameras.clear();
    if (ovraPort > 0 && app && app->connectionManager())
        app->connectionManager()->disconnect();
    const QString folder = logFolder(app, appDir);
    dll->stop();
    library.unload();
    return printTail(newestLogFile(folder), kTailLines) ? 0 : 1;
}
