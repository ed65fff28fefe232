// The start screen over a large address book (100,000 profiles unless other
// counts are given as arguments), at 1280x800 with the built-in style sheet:
// the time from constructing the screen until its first tiles are up, the
// longest the window's thread is held in the seconds after (a 10 ms timer's
// longest gap), and a scroll to the end and back; beside them the book's own
// load and write-back, which come before any screen. Goal: the screen up
// within a few seconds and no hold of the thread longer than a fraction of a
// second, for any size of the book. With "--book FOLDER COUNT" it only
// writes a book of COUNT profiles as FOLDER/kov.ini.
#include "LocalSettingsFile.h"
#include "QAdminManager.h"
#include "QConnectionAddress.h"
#include "QConnectionAddressBook.h"
#include "QConnectionListItemWidget.h"
#include "QConnectionListWidget.h"
#include "QConnectionManager.h"
#include "QConnectionView.h"
#include "QSettingsManager.h"
#include "QStoredPassword.h"
#include "TestKov.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr int WatchMs = 5000;

double msSince(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// Runs the event loop until `done`, for at most `limitMs`; false on timeout.
bool spinUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// The longest gap between the ticks of a 10 ms timer while the event loop
// runs for `ms`.
double longestHold(int ms)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = qMax(longest, now - last);
        last = now;
    });
    tick.start(10);
    spinUntil([&] { return clock.elapsed() >= ms; }, ms + 600000);
    longest = qMax(longest, clock.nsecsElapsed() - last);
    return longest / 1e6;
}

void writeBook(const QString& folder, int profiles)
{
    QStoredPassword passwords;
    QVariantList list;
    list.reserve(profiles);
    for (int i = 0; i < profiles; ++i)
        list.append(QConnectionAddress(QStringLiteral("p%1").arg(i), true, QString(), 0, QString(), QString(),
                                       QStringLiteral("Profile %1").arg(i), QString())
                        .toVariant(passwords));
    QSettings file(folder + QStringLiteral("/kov.ini"), QSettings::IniFormat);
    file.setValue(QStringLiteral("connectionAddressBook/addressList"), list);
}

int run(int profiles)
{
    QTemporaryDir dir;
    setLocalSettingsFile(dir.path());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
    writeBook(dir.path(), profiles);
    QSettingsManager settings;
    settings.setSettingsPath(dir.path());
    QAdminManager admin;
    TestKov kov;
    auto manager = std::make_unique<QConnectionManager>(nullptr, &settings);
    kov.parts.connection = manager.get();
    kov.parts.connectionManager = manager.get();
    kov.parts.adminManager = &admin;
    QElapsedTimer loading;
    loading.start();
    manager->init(&kov);
    const double loadMs = msSince(loading);
    if (manager->addressBook()->count() != profiles) {
        std::fprintf(stderr, "book holds %d profiles\n", manager->addressBook()->count());
        return 1;
    }
    // The book writes itself back once loaded, from the event loop: apart.
    const double bookHoldMs = longestHold(1000);
    QFile sheet(QStringLiteral(KOV_SOURCE_DIR "/resources/data/default_style.qss"));
    if (!sheet.open(QIODevice::ReadOnly))
        return 1;
    const QString style = QString::fromUtf8(sheet.readAll());

    QElapsedTimer timer;
    timer.start();
    auto view = std::make_unique<QConnectionView>(&kov, QString(), nullptr, nullptr, QVariantHash(), nullptr);
    view->setStyleSheet(style);
    view->resize(1280, 800);
    view->show();
    auto* list = view->findChild<QConnectionListWidget*>(QStringLiteral("connectAddressBookWidget"));
    const bool up = spinUntil(
        [list] {
            QListWidgetItem* first = list->item(0);
            return first && list->itemWidget(first) && !list->visualItemRect(first).isEmpty();
        },
        600000);
    const double upMs = msSince(timer);
    const double holdMs = longestHold(WatchMs);

    timer.restart();
    QScrollBar* bar = list->horizontalScrollBar()->maximum() > 0 ? list->horizontalScrollBar()
                                                                  : list->verticalScrollBar();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    bar->setValue(0);
    QCoreApplication::processEvents();
    const double scrollMs = msSince(timer);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int tiles = list->findChildren<QConnectionListItemWidget*>().size();

    std::printf("profiles: %d\n", profiles);
    std::printf("  the book's load (before the screen): %.0f ms\n", loadMs);
    std::printf("  the loaded book's write-back (before the screen): %.0f ms\n", bookHoldMs);
    std::printf("  screen up (first tile laid out): %.0f ms%s\n", upMs, up ? "" : " (gave up)");
    std::printf("  longest hold of the thread in the next %d ms: %.0f ms\n", WatchMs, holdMs);
    std::printf("  scroll to the end and back: %.0f ms\n", scrollMs);
    std::printf("  tile widgets alive: %d\n", tiles);
    view.reset();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // "--book FOLDER COUNT": only the book, as the local settings file of
    // FOLDER, for a run of the whole program (bench/host-start-close).
    if (argc == 4 && QByteArray(argv[1]) == "--book") {
        const int profiles = std::atoi(argv[3]);
        if (profiles < 0)
            return 1;
        writeBook(QFile::decodeName(argv[2]), profiles);
        return 0;
    }
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts << std::atoi(argv[i]);
    if (counts.isEmpty())
        counts << 100000;
    for (int profiles : counts) {
        if (profiles < 0 || run(profiles) != 0)
            return 1;
    }
    return 0;
}
