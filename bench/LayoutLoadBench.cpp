// Connect-time load of the layout tree: 500 layouts of 16 cells, each in its
// own per-server file, loaded by the layout manager (tree and every layout's
// settings object) beside a bare QSettings read of the same files, in turns.
// Goal: within 2x of the bare read and under 1 s.
#include "ApplicationFolder.h"
#include "LocalSettingsFile.h"
#include "QGridLayoutManager.h"
#include "QGridLayoutSettings.h"
#include "QSettingsManager.h"
#include "TestKov.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Main builds Layouts / 10 groups of 10 layouts, so this must be a multiple of 10. The
// completeness check at the top of each round expects exactly this many layouts and looks up the
// last one, l49x9, which only exists with 50 groups.
constexpr int Layouts = 500;
// Each round times one manager load and one bare read, and only the fastest of each is kept.
constexpr int Rounds = 5;
// The server profile connected to. Its folder (the temporary dir plus "/site") is where the
// per-server layout files lie for bareRead.
const QString Profile = QStringLiteral("site");

// Every key of every layout file, read as a bare QSettings does.
qint64 bareRead(const QString& folder, int& keys)
{
    QElapsedTimer timer;
    timer.start();
    keys = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("layout_*.ini")}, QDir::Files)) {
        QSettings file(dir.filePath(name), QSettings::IniFormat);
        for (const QString& key : file.allKeys()) {
            if (file.value(key).isValid())
                ++keys;
        }
    }
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, so the widgets need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Discards every Qt log message, so logging costs stay out of the timings.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir dir;
    // Application folder, local settings and settings path all point into the temporary dir, which
    // QTemporaryDir removes when main returns.
    setApplicationFolder(dir.path());
    setLocalSettingsFile(dir.path());
    QSettingsManager settings;
    settings.setSettingsPath(dir.path());
    TestKov kov;
    kov.parts.settingsManager = &settings;
    kov.parts.settings = &settings;
    auto manager = std::make_unique<QGridLayoutManager>(&kov, nullptr);
    kov.parts.layouts = manager.get();
    // Called only after kov.parts holds the settings and the manager itself.
    manager->initialize();

    // The installation: 50 groups of 10 layouts, every cell showing a camera.
    settings.connectServer(Profile);
    // 50 groups of 10 layouts give Layouts = 500, all written while connected to Profile.
    for (int g = 0; g < Layouts / 10; ++g) {
        const QString group = manager->addGroup(QStringLiteral("g%1").arg(g), QStringLiteral("Group %1").arg(g), QString());
        for (int l = 0; l < 10; ++l) {
            const QString id = manager->addLayout(QStringLiteral("l%1x%2").arg(g).arg(l), QStringLiteral("layout.grid4x4c16"),
                                                  QStringLiteral("Layout %1").arg(l), 10, group);
            QGridLayoutSettings* layout = manager->layout(id);
            for (int a = 0; a < 16; ++a) {
                // The group is padded to three digits: g = 7, a = 15 gives
                // "video.live.0.ovra.007.15".
                layout->setView(a, QStringLiteral("video.live.0.ovra.%1.%2").arg(g, 3, 10, QLatin1Char('0')).arg(a));
                layout->setStream(a, a % 3);
                layout->setContext(a, {{QStringLiteral("window"), QStringLiteral("main")}});
            }
        }
    }
    // Saves the tree, then disconnects and reports the change, so the first timed round starts
    // disconnected like the later ones.
    manager->onSaveSettings();
    settings.disconnectServer();
    manager->onConnectionStateChanged();

    const QString folder = dir.path() + QLatin1Char('/') + Profile;
    qint64 bestManager = -1;
    qint64 bestBare = -1;
    int keys = 0;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        // The timed span covers connect, the state change and the load together.
        settings.connectServer(Profile);
        manager->onConnectionStateChanged();
        manager->onLoadSettings();
        const qint64 loaded = timer.nsecsElapsed();
        const int count = manager->groupLayouts(manager->rootGroup()).size();
        // A partial load exits with 1 before any timing is printed. The last cell of the last
        // layout must have its view back.
        if (count != Layouts || manager->layout(QStringLiteral("layout.l49x9"))->view(15).isEmpty()) {
            std::fprintf(stderr, "load incomplete: %d layouts\n", count);
            return 1;
        }
        // Disconnecting after each round makes the next round reload everything from the files.
        settings.disconnectServer();
        manager->onConnectionStateChanged();

        // Runs while disconnected, outside the manager's timed span.
        const qint64 bare = bareRead(folder, keys);
        // -1 means no round yet; afterwards the minimum is kept.
        if (bestManager < 0 || loaded < bestManager)
            bestManager = loaded;
        if (bestBare < 0 || bare < bestBare)
            bestBare = bare;
    }
    const double managerMs = bestManager / 1e6;
    const double bareMs = bestBare / 1e6;
    std::printf("layouts: %d, keys read bare: %d\n", Layouts, keys);
    std::printf("layout manager load: %.1f ms (best of %d)\n", managerMs, Rounds);
    std::printf("bare QSettings read: %.1f ms (best of %d)\n", bareMs, Rounds);
    std::printf("ratio: %.2f (goal <= 2.0), under 1 s: %s\n", managerMs / bareMs, managerMs < 1000 ? "yes" : "no");
    // Destroys the manager explicitly while kov, settings and the temporary folder still exist.
    manager.reset();
    return 0;
}
