// Stored values of every kind the settings-file check reads, damaged by
// seed, against Qt's own reader in a child process: what the check admits
// Qt reads without a crash, a hang, a failed allocation at 1 GiB of address
// space or a nesting past the bound, and nothing Qt wrote is refused. A fixed
// set of seeds; bench/variant_stream_fuzz_bench runs as many as asked for.
#include "StreamFuzzRound.h"

#include <QTemporaryDir>

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

TEST(VariantStreamFuzz, WhatTheCheckAdmitsQtsReaderTakes)
{
    constexpr quint64 seeds[] = {1, 2, 3, 4, 5, 6, 7, 8};
    constexpr int valuesPerSeed = 2500;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    StreamFuzzRound round(dir.path(), QStringLiteral(KOV_QT_INI_READER));
    QStringList faults;
    int admitted = 0;
    for (const quint64 seed : seeds) {
        const StreamFuzzRound::Figures figures = round.run(seed, valuesPerSeed, &faults);
        admitted += figures.admitted;
        // Each hang costs the reader's time of silence: one is enough.
        if (figures.hung)
            break;
    }
    // What Qt's reader did first, then what the check refused of Qt's own.
    std::stable_partition(faults.begin(), faults.end(), [](const QString& fault) { return !fault.contains("wrote"); });
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults; rerun a seed with "
                                  << "bench/variant_stream_fuzz_bench 1 <seed>:\n"
                                  << qPrintable(faults.mid(0, 30).join('\n'));
    // The damage leaves much for Qt's reader to read.
    EXPECT_GT(admitted, int(std::size(seeds)) * valuesPerSeed / 10);
}
