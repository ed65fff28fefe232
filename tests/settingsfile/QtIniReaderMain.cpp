// Reads stored values of INI settings files with Qt's own reader, one key at
// a time, under an address-space limit: the other side of the differential
// tests of the settings-file check. Nothing of the project runs in it.
//
// Arguments: the limit in MiB, the deepest nesting allowed, then for each
// file its path, the number of its keys and the keys. Each line it writes
// goes out at once:
//   "+<n>"             before it asks for the n-th key (counted over all files);
//   "deep <n> <depth>" when the value read is nested deeper than allowed;
//   "refused <n>"      when an allocation failed while it read that value;
//   "done"             at the end.
// A crash or a hang is the last key announced.
#include <QCoreApplication>
#include <QImage>
#include <QSettings>
#include <QVariant>

#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

// Every failed allocation is noted: an allocation refused for the limit may
// leave Qt's reader running with a null result.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
}

namespace {

std::atomic<bool> qtIniReaderRefused{false};

void qtIniReaderSay(const char* format, long long n = 0, long long more = 0)
{
    std::printf(format, n, more);
    std::fflush(stdout);
}

// The nesting of a value as the check counts it: the value itself is the
// first level, every list, map, hash and value in a value one more.
int qtIniReaderDepth(const QVariant& value)
{
    int deepest = 0;
    std::vector<std::pair<QVariant, int>> open{{value, 1}};
    while (!open.empty()) {
        const QVariant at = std::move(open.back().first);
        const int depth = open.back().second;
        open.pop_back();
        deepest = qMax(deepest, depth);
        switch (at.userType()) {
        case QMetaType::QVariantList:
            for (const QVariant& inner : at.toList())
                open.emplace_back(inner, depth + 1);
            break;
        case QMetaType::QVariantMap:
            for (const QVariant& inner : at.toMap())
                open.emplace_back(inner, depth + 1);
            break;
        case QMetaType::QVariantHash:
            for (const QVariant& inner : at.toHash())
                open.emplace_back(inner, depth + 1);
            break;
        case QMetaType::QVariant:
            open.emplace_back(*static_cast<const QVariant*>(at.constData()), depth + 1);
            break;
        default:
            break;
        }
    }
    return deepest;
}

} // namespace

extern "C" void* malloc(size_t size)
{
    void* pointer = __libc_malloc(size);
    if (!pointer)
        qtIniReaderRefused = true;
    return pointer;
}

extern "C" void* calloc(size_t count, size_t size)
{
    void* pointer = __libc_calloc(count, size);
    if (!pointer && count && size)
        qtIniReaderRefused = true;
    return pointer;
}

extern "C" void* realloc(void* pointer, size_t size)
{
    void* moved = __libc_realloc(pointer, size);
    if (!moved && size)
        qtIniReaderRefused = true;
    return moved;
}

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const rlim_t limit = rlim_t(std::strtoull(argv[1], nullptr, 10)) << 20;
    const int maxDepth = std::atoi(argv[2]);
    const rlimit addressSpace{limit, limit};
    const rlimit noCore{0, 0};
    if (setrlimit(RLIMIT_AS, &addressSpace) != 0 || setrlimit(RLIMIT_CORE, &noCore) != 0)
        return 3;
    QCoreApplication app(argc, argv);
    // The picture reader is Qt Gui's: loaded here as in the program.
    const QImage gui;
    Q_UNUSED(gui)
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    long long n = 0;
    for (int arg = 3; arg + 1 < argc;) {
        const QString file = QString::fromLocal8Bit(argv[arg]);
        const int keys = std::atoi(argv[arg + 1]);
        arg += 2;
        QSettings settings(file, QSettings::IniFormat);
        for (int key = 0; key < keys && arg < argc; ++key, ++arg, ++n) {
            qtIniReaderSay("+%lld\n", n);
            const QVariant value = settings.value(QString::fromLocal8Bit(argv[arg]));
            const int depth = qtIniReaderDepth(value);
            if (depth > maxDepth)
                qtIniReaderSay("deep %lld %lld\n", n, depth);
            if (qtIniReaderRefused.exchange(false))
                qtIniReaderSay("refused %lld\n", n);
        }
    }
    qtIniReaderSay("done\n");
    return 0;
}
