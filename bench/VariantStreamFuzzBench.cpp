// The differential fuzzing of the settings-file check at length: as many
// seeds as asked for, each a round of StreamFuzzRound (values of every kind
// the check reads, damaged, checked as the program checks its files, and
// what the check admits read by Qt's own reader in a child process under
// 1 GiB of address space). Prints each fault, and per run the values, what
// was admitted, the check's pace on the values and on the files' text, and
// the reader's time.
//
//   variant_stream_fuzz_bench <seeds> [first seed] [values per seed]
#include "StreamFuzzRound.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <seeds> [first seed] [values per seed]\n", argv[0]);
        return 2;
    }
    const quint64 seeds = std::strtoull(argv[1], nullptr, 10);
    const quint64 first = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const int values = argc > 3 ? std::atoi(argv[3]) : 2500;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    StreamFuzzRound round(dir.path(), QStringLiteral(KOV_QT_INI_READER));

    StreamFuzzRound::Figures total;
    QStringList faults;
    for (quint64 seed = first; seed < first + seeds; ++seed) {
        const int before = faults.size();
        const StreamFuzzRound::Figures figures = round.run(seed, values, &faults);
        for (int i = before; i < faults.size(); ++i)
            std::printf("%s\n", qPrintable(faults.at(i)));
        total.values += figures.values;
        total.admitted += figures.admitted;
        total.panoramas += figures.panoramas;
        total.walkBytes += figures.walkBytes;
        total.walkNs += figures.walkNs;
        total.textBytes += figures.textBytes;
        total.scanNs += figures.scanNs;
        total.readNs += figures.readNs;
    }
    std::printf("seeds %llu..%llu: %d values, %d lines admitted (%d panoramas), %d faults\n",
                static_cast<unsigned long long>(first), static_cast<unsigned long long>(first + seeds - 1),
                total.values, total.admitted, total.panoramas, int(faults.size()));
    std::printf("walk of the values as Qt wrote them: %.2f us a value, %.0f MB/s\n",
                total.walkNs / 1e3 / qMax(1, total.values), total.walkBytes / 1e6 / qMax(1e-9, total.walkNs / 1e9));
    std::printf("scan of the files: %.1f MB of text at %.0f MB/s\n", total.textBytes / 1e6,
                total.textBytes / 1e6 / qMax(1e-9, total.scanNs / 1e9));
    std::printf("Qt's reader: %.2f s in all, %.1f us a line\n", total.readNs / 1e9,
                total.readNs / 1e3 / qMax(1, total.admitted));
    return faults.isEmpty() ? 0 : 1;
}
