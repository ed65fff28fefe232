// Memory of a settings-file download: the simulated management server (in a
// child process, so that its memory is not counted) answers "GetFile" with a
// file of N MiB that does not compress; core's command client logs in and
// downloads it through "object.SettingsFileManager", as the control does.
// Reports the peak resident size (VmHWM) before the login and after the
// download, its growth in multiples of the answer's size, and the resident
// size while the caller still holds the answer and after it let it go.
//
// With --host, the same download through the control's settings-file client:
// the host program (build/bin/kov-host, under an X display) connects a
// remote profile to the server, whose client downloads the profile's files
// through core and writes them. It runs twice, with a file of a few bytes and
// with one of N MiB (at most 16, the largest settings file), and the growth
// of its peak resident size (the child's maximum RSS) between the two runs is
// reported in multiples of the file.
//
//   bench/cmd_file_bench [MiB, default 60]
//   xvfb-run -a bench/cmd_file_bench --host [MiB, default 16]

#include "IfApp.h"
#include "IfConnectionManagerMessages.h"
#include "IfIoManager.h"
#include "IfObjectManager.h"
#include "IfObjectProxy.h"
#include "MgmtServer.h"
#include "QApp.h"
#include "QIfPtr.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long statusKiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    }
    return -1;
}

double mib(long kib)
{
    return double(kib) / 1024.0;
}

bool waitDone(IfCmdBase* command)
{
    QDeadlineTimer deadline(120000);
    while (!command->isDone() && !deadline.hasExpired())
        QThread::msleep(2);
    return command->isDone();
}

template <class IfX>
QIfPtr<IfX> create(IfApp* app, const char* name)
{
    void* out = nullptr;
    if (!app->ioManager()->allocate(name, &out))
        return {};
    QIfPtr<IfMsgBase> object;
    object.adopt(static_cast<IfMsgBase*>(out));
    return QIfPtr<IfX>::queryFrom(object.get());
}

// The server's process: writes its port to `out` and serves until killed.
// With `notice` (else -1), a byte goes there for every GetFile received.
[[noreturn]] void runServer(const std::string& folder, int out, int notice = -1)
{
    mgmtsim::MgmtConfig config;
    config.folder = folder;
    config.login = "op";
    config.password = "pw";
    config.maxPayload = 0x7fffffffu;
    mgmtsim::MgmtServer server(config);
    if (notice >= 0) {
        server.log().setListener([notice](const mgmtsim::MgmtLogEntry& entry) {
            if (entry.isFrame(mgmtsim::MgmtLogEntry::Event::Received, 2) && entry.command == "GetFile")
                (void)!write(notice, "g", 1);
        });
    }
    if (!server.start())
        _exit(1);
    const uint16_t port = server.port();
    if (write(out, &port, sizeof(port)) != sizeof(port))
        _exit(1);
    close(out);
    for (;;)
        pause();
}

// Writes `size` bytes that do not compress, a MiB at a time.
bool writeRandomFile(const QString& path, int size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    std::mt19937 random(7);
    QByteArray chunk(1 << 20, '\0');
    for (int written = 0; written < size; written += chunk.size()) {
        for (char& byte : chunk)
            byte = char(random());
        file.write(chunk.constData(), std::min(chunk.size(), size - written));
    }
    return true;
}

// Starts the server's process on `folder`, telling `notice` of each GetFile;
// its port, or 0.
quint16 startServerProcess(const QString& folder, int notice, pid_t* child)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return 0;
    *child = fork();
    if (*child == 0) {
        close(pipeFds[0]);
        runServer(folder.toStdString(), pipeFds[1], notice);
    }
    close(pipeFds[1]);
    quint16 port = 0;
    if (read(pipeFds[0], &port, sizeof(port)) != sizeof(port))
        return 0;
    close(pipeFds[0]);
    return port;
}

long statusOfKiB(pid_t pid, const char* key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    }
    return -1;
}

// What one run of the host program showed: its peak resident size, and the
// growth of that peak from the first GetFile the server received until the
// large file stood in the profile's folder (the download, before the views
// load). The peak is set back to the resident size at the request
// (/proc/<pid>/clear_refs).
struct HostRun
{
    long peakKiB = -1;
    long atRequestKiB = -1;
    long downloadPeakKiB = -1;
};

HostRun runHost(const std::string& host, const QString& home, quint16 port, int notice, const QString& file)
{
    const std::string call = "app.connection.connect bench Bench 127.0.0.1 " + std::to_string(port) + " op pw";
    const std::string homeValue = home.toStdString();
    HostRun run;
    const pid_t child = fork();
    if (child == 0) {
        setenv("HOME", homeValue.c_str(), 1);
        execl(host.c_str(), host.c_str(), "--seconds", "8", "--call", call.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child < 0)
        return run;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t ended = wait4(child, &status, WNOHANG, &usage);
        if (ended != 0)
            break;
        char byte = 0;
        if (run.atRequestKiB < 0 && read(notice, &byte, 1) == 1) {
            std::ofstream reset("/proc/" + std::to_string(child) + "/clear_refs");
            reset << "5";
            reset.close();
            run.atRequestKiB = statusOfKiB(child, "VmRSS:");
        }
        if (run.atRequestKiB >= 0 && run.downloadPeakKiB < 0 && !file.isEmpty() && QFileInfo::exists(file))
            run.downloadPeakKiB = statusOfKiB(child, "VmHWM:");
        usleep(200);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "kov-host failed (status %d)\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return run;
    }
    run.peakKiB = usage.ru_maxrss;
    // Notices of the run's later requests.
    char drain[64];
    while (read(notice, drain, sizeof(drain)) > 0) {
    }
    return run;
}

int runHostBench(int size)
{
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return 1;
    const std::string host = QFileInfo(QString::fromLocal8Bit(self, int(length))).dir().filePath("../bin/kov-host").toStdString();
    QTemporaryDir dir;
    const QString folder = dir.filePath("server");
    QDir().mkpath(folder + "/gui");
    {
        QFile small(folder + "/gui/benchsmall");
        if (!small.open(QIODevice::WriteOnly))
            return 1;
        small.write("[bench]\nsmall=1\n");
    }
    int noticeFds[2];
    if (pipe(noticeFds) != 0)
        return 1;
    pid_t server = 0;
    const quint16 port = startServerProcess(folder, noticeFds[1], &server);
    if (port == 0)
        return 1;
    close(noticeFds[1]);
    fcntl(noticeFds[0], F_SETFL, O_NONBLOCK);
    const HostRun baseline = runHost(host, dir.filePath("home-small"), port, noticeFds[0], QString());
    if (!writeRandomFile(folder + "/gui/benchbig", size))
        return 1;
    const QString file = dir.filePath("home-big/KOV/gui/bench/benchbig.ini");
    const HostRun big = runHost(host, dir.filePath("home-big"), port, noticeFds[0], file);
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    const qint64 written = QFileInfo(file).size();
    if (baseline.peakKiB < 0 || big.peakKiB < 0 || big.downloadPeakKiB < 0 || written != size) {
        std::fprintf(stderr, "the download did not complete (file of %lld bytes written)\n", written);
        return 1;
    }
    std::printf("kov-host downloading a settings file of %.1f MiB: from the request until the file stood, peak "
                "%.1f MiB over %.1f MiB at the request, growth %.2f x the file; whole run peak %.1f MiB, %.1f MiB "
                "with a file of a few bytes\n",
                mib(size >> 10), mib(big.downloadPeakKiB), mib(big.atRequestKiB),
                double(big.downloadPeakKiB - big.atRequestKiB) * 1024.0 / double(size), mib(big.peakKiB),
                mib(baseline.peakKiB));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--host") == 0)
        return runHostBench((argc > 2 ? std::max(1, std::min(16, std::atoi(argv[2]))) : 16) << 20);
    const int size = (argc > 1 ? std::max(1, std::atoi(argv[1])) : 60) << 20;
    QTemporaryDir dir;
    const QString folder = dir.filePath("server");
    QDir().mkpath(folder + "/core");
    // Written a MiB at a time, so that the file costs this process nothing.
    if (!writeRandomFile(folder + "/core/big", size))
        return 1;
    pid_t child = 0;
    const quint16 port = startServerProcess(folder, -1, &child);
    if (port == 0)
        return 1;

    auto app = std::make_unique<QApp>(dir.path(), QStringList{"kov", "-log_path", dir.filePath("logs"),
                                                              "-settings_path", dir.filePath("settings")},
                                      0);
    app->taskSchedulerThread()->start();
    QDeadlineTimer started(30000);
    while (!app->isStarted() && !started.hasExpired())
        QThread::msleep(5);
    void* out = nullptr;
    if (!app->objectManager()->queryObject("object.SettingsFileManager", IfObjectProxy::IID, &out))
        return 1;
    QIfPtr<IfObjectProxy> proxy;
    proxy.adopt(static_cast<IfObjectProxy*>(out));
    while (!proxy->isAttached())
        QThread::msleep(5);

    const long before = statusKiB("VmHWM:");
    QIfPtr<IfLoginCmd> login = create<IfLoginCmd>(app.get(), "LoginCmd");
    QLoginRequest* request = cmdRequest(login.get());
    request->address = QStringLiteral("127.0.0.1");
    request->port = port;
    request->login = QStringLiteral("op");
    request->password = QStringLiteral("pw");
    proxy->send(login.get());
    if (!waitDone(login.get()) || !login->isSucceeded()) {
        std::fprintf(stderr, "login failed\n");
        return 1;
    }
    QIfPtr<IfGetFile> get = create<IfGetFile>(app.get(), "GetFile");
    cmdRequest(get.get())->fileId = QStringLiteral("big");
    proxy->send(get.get());
    if (!waitDone(get.get()) || !get->isSucceeded()) {
        std::fprintf(stderr, "GetFile failed\n");
        return 1;
    }
    const qint64 answer = cmdResponse(get.get())->contents.size();
    const long peak = statusKiB("VmHWM:");
    const long holding = statusKiB("VmRSS:");
    get.reset();
    QThread::msleep(200);
    const long released = statusKiB("VmRSS:");
    std::printf("GetFile of %.1f MiB (answer %.1f MiB): peak %.1f MiB, %.1f MiB before the login, growth %.2f x the "
                "answer; resident %.1f MiB while it is held, %.1f MiB after\n",
                mib(size >> 10), double(answer) / 1048576.0, mib(peak), mib(before),
                double(peak - before) * 1024.0 / double(answer), mib(holding), mib(released));
    std::fflush(stdout);

    proxy.reset();
    app->stopTaskScheduler();
    app.reset();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return 0;
}
