#pragma once

#include <QString>
#include <QStringList>

// One seed of the differential fuzzing of the settings-file check: random
// values of every kind the check reads, each as Qt's writer streams it and
// damaged by StreamMutator, written into settings files as QSettings writes
// them (every picture in a panorama file of its own); the files go through
// the check (IniValueScan) as the program's do, and what it admits is read
// by Qt's own reader in a child process (QtIniReaderRun). Faults:
// - a value as Qt wrote it refused (the check misreads what it admits);
// - Qt's reader crashing, hanging, failing an allocation at the limit, or
//   reading a value nested deeper than the check allows.
class StreamFuzzRound
{
public:
    // Address-space limit of the reader, and how long it may stay silent.
    static constexpr int LimitMiB = 1024;
    static constexpr int QuietMs = 20000;

    struct Figures
    {
        int values = 0;
        // Lines the check let through, and of them the panoramas.
        int admitted = 0;
        int panoramas = 0;
        // The walk of the values as Qt wrote them (VariantStreamCheck), and
        // the scan of the files' texts (IniValueScan, which walks each value
        // it finds).
        qint64 walkBytes = 0;
        qint64 walkNs = 0;
        qint64 textBytes = 0;
        qint64 scanNs = 0;
        qint64 readNs = 0;
        // Qt's reader hung: the round ended there.
        bool hung = false;
    };

    // Files go to `folder`; `reader` is the reader program.
    StreamFuzzRound(const QString& folder, const QString& reader);

    // Each fault is one line naming the seed, the value and its bytes.
    Figures run(quint64 seed, int values, QStringList* faults);

private:
    const QString m_folder;
    const QString m_reader;
};
