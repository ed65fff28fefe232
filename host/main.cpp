// The host program: shows the KOV control in a window, the way a container
// embeds it. The control is created by its ClassID through the registration
// file, which learns the control library beside this program when it lacks
// the class.
#include "HostOptions.h"
#include "KovHostWindow.h"

#include "QAxClassEntry.h"
#include "QAxClassRegistry.h"
#include "QtOwnSettingsFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

bool ensureRegistered(QAxClassRegistry& registry, const QString& library)
{
    QAxClassEntry entry;
    if (registry.find(QString::fromLatin1(KovHostWindow::controlClassId()), &entry))
        return true;
    if (!registry.registerServer(library)) {
        std::fprintf(stderr, "kov-host: cannot register %s: %s\n", qPrintable(library),
                     qPrintable(registry.errorString()));
        return false;
    }
    std::printf("kov-host: registered %s in %s\n", qPrintable(library), qPrintable(registry.file()));
    return true;
}

// The arguments the application object keeps must live as long as it.
struct Arguments
{
    explicit Arguments(const QStringList& list)
    {
        for (const QString& argument : list)
            bytes.push_back(argument.toLocal8Bit());
        for (QByteArray& argument : bytes)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        count = int(bytes.size());
    }

    std::vector<QByteArray> bytes;
    std::vector<char*> pointers;
    int count = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QStringList all;
    for (int i = 0; i < argc; ++i)
        all << QString::fromLocal8Bit(argv[i]);
    HostOptions options;
    switch (options.parse(all)) {
    case HostOptions::Parse::Help:
        std::fputs(qPrintable(HostOptions::usage()), stdout);
        return HostOptions::StatusOk;
    case HostOptions::Parse::Error:
        std::fprintf(stderr, "kov-host: %s\n%s", qPrintable(options.error()), qPrintable(HostOptions::usage()));
        return HostOptions::StatusUsage;
    case HostOptions::Parse::Run:
        break;
    }

    // Qt reads these as the application object is made, before the control
    // that checks the others exists: from the folder it takes for the
    // application's, the executable's own.
    const QString programFolder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    QtOwnSettingsFiles::check(QtOwnSettingsFiles::readAtStart(programFolder));

    Arguments arguments(options.rest());
    // The control's web browser draws with OpenGL contexts shared with the
    // application's, which must be asked for before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(arguments.count, arguments.pointers.data());

    const QString folder = QCoreApplication::applicationDirPath();
    const QString file = options.registry().isEmpty() ? folder + QStringLiteral("/kovclasses.ini")
                                                      : QFileInfo(options.registry()).absoluteFilePath();
    QAxClassRegistry registry(file);
    if (!ensureRegistered(registry, folder + QStringLiteral("/libKOVViewerControl.so")))
        return HostOptions::StatusNoControl;

    auto window = std::make_unique<KovHostWindow>();
    window->setScreenshot(options.screenshot());
    if (!window->createControl(registry)) {
        std::fprintf(stderr, "kov-host: %s\n", qPrintable(window->errorString()));
        return HostOptions::StatusNoControl;
    }
    window->show();
    // Without a window manager (a bare X server) nothing gives the new
    // window the focus, and the control's window would never become current.
    window->activateWindow();

    QTimer::singleShot(0, window.get(), [&] { window->runCalls(options.calls()); });
    if (options.seconds() >= 0)
        QTimer::singleShot(options.seconds() * 1000, window.get(), &QWidget::close);

    const int status = application.exec();
    const int failedCalls = window->failedCalls();
    const int unrunCalls = window->unrunCalls();
    // The control and with it core go before the application object.
    window.reset();
    if (status != 0)
        return status;
    if (failedCalls > 0)
        return HostOptions::StatusCallFailed;
    if (unrunCalls > 0) {
        std::fprintf(stderr, "kov-host: the window closed before %d of the calls could run\n", unrunCalls);
        return HostOptions::StatusCallsNotRun;
    }
    return HostOptions::StatusOk;
}
