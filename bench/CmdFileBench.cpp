// Memory of a settings-file download: the simulated management server (in a
// child process, so that its memory is not counted) answers "GetFile" with a
// file of N MiB that does not compress; core's command client logs in and
// downloads it through "object.SettingsFileManager", as the control does.
// Reports the peak resident size (VmHWM) before the login and after the
// download, its growth in multiples of the answer's size, and the resident
// size while the caller still holds the answer and after it let it go.
//
//   bench/cmd_file_bench [MiB, default 60]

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
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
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
[[noreturn]] void runServer(const std::string& folder, int out)
{
    mgmtsim::MgmtConfig config;
    config.folder = folder;
    config.login = "op";
    config.password = "pw";
    config.maxPayload = 0x7fffffffu;
    mgmtsim::MgmtServer server(config);
    if (!server.start())
        _exit(1);
    const uint16_t port = server.port();
    if (write(out, &port, sizeof(port)) != sizeof(port))
        _exit(1);
    close(out);
    for (;;)
        pause();
}

} // namespace

int main(int argc, char** argv)
{
    const int size = (argc > 1 ? std::max(1, std::atoi(argv[1])) : 60) << 20;
    QTemporaryDir dir;
    const QString folder = dir.filePath("server");
    QDir().mkpath(folder + "/core");
    {
        QFile file(folder + "/core/big");
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        // Written a MiB at a time, so that the file costs this process nothing.
        std::mt19937 random(7);
        QByteArray chunk(1 << 20, '\0');
        for (int written = 0; written < size; written += chunk.size()) {
            for (char& byte : chunk)
                byte = char(random());
            file.write(chunk);
        }
    }

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return 1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        runServer(folder.toStdString(), pipeFds[1]);
    }
    close(pipeFds[1]);
    quint16 port = 0;
    if (read(pipeFds[0], &port, sizeof(port)) != sizeof(port))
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
