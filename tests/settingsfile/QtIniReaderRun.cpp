/*
 * Runs the reader program over a flat list of keys and starts it again after each crash. run()
 * numbers every key across all files. qtIniReaderRunFrom() starts the child with the keys from a
 * given place on, reads its lines as they come, and turns silence, a crash, a bad exit or the
 * child's own deep and refused lines into faults. The child counts keys from its own first
 * argument, so start is added back to give the overall number.
 */
#include "QtIniReaderRun.h"

#include <QProcess>

namespace {

// run() builds these file by file, so the keys of one file lie next to each other.
struct QtIniReaderRunKey
{
    int file;
    QString key;
};

// The reader from key `start` on: faults go to `faults`, key numbers counted
// over all files. Returns the key it ended on when it ended before the end
// (crashed or hung), else -1; `hung` tells a hang.
int qtIniReaderRunFrom(const QString& reader, const QVector<QtIniReaderRun::File>& files,
                       const QVector<QtIniReaderRunKey>& keys, int start, int limitMiB, int maxDepth, int quietMs,
                       QVector<QtIniReaderRun::Fault>* faults, bool* hung)
{
    QStringList arguments{QString::number(limitMiB), QString::number(maxDepth)};
    // Neighbouring keys of one file form one group of path, count and keys. When start falls
    // inside a file, only its remaining keys are counted: start 3 in a file of 5 keys gives a
    // count of 2.
    for (int i = start; i < keys.size();) {
        const int file = keys.at(i).file;
        int end = i;
        while (end < keys.size() && keys.at(end).file == file)
            ++end;
        arguments << files.at(file).path << QString::number(end - i);
        for (; i < end; ++i)
            arguments << keys.at(i).key;
    }

    QProcess process;
    // libpng's complaints of damaged pictures are of no interest.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(reader, arguments);
    if (!process.waitForStarted(30000)) {
        // Key -1 marks a fault that belongs to no key, and returning -1 ends run()'s loop.
        faults->append({-1, QStringLiteral("the reader did not start: %1").arg(process.errorString())});
        return -1;
    }

    int announced = -1;
    bool done = false;
    QByteArray pending;
    const auto take = [&](const QByteArray& more) {
        pending += more;
        int end = 0;
        // Output can arrive in pieces, so only whole lines are parsed; a partial line waits in
        // pending for the next read.
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            if (words.at(0).startsWith('+')) {
                announced = start + words.at(0).mid(1).toInt();
            } else if (words.at(0) == "deep" && words.size() == 3) {
                faults->append({start + words.at(1).toInt(),
                                QStringLiteral("Qt read a value nested %1 levels deep").arg(QString(words.at(2)))});
            } else if (words.at(0) == "refused" && words.size() == 2) {
                faults->append({start + words.at(1).toInt(),
                                QStringLiteral("an allocation failed at the address-space limit of %1 MiB")
                                    .arg(limitMiB)});
            } else if (words.at(0) == "done") {
                done = true;
            }
        }
    };

    *hung = false;
    while (process.state() != QProcess::NotRunning) {
        // No output for quietMs while the child still runs counts as a hang. The child is killed,
        // and the loop ends once its state reaches NotRunning.
        if (process.waitForReadyRead(quietMs)) {
            take(process.readAllStandardOutput());
        } else if (process.state() != QProcess::NotRunning) {
            *hung = true;
            process.kill();
        }
    }
    process.waitForFinished(-1);
    // Lines written just before the end are read here, so a final done or refused line is not
    // lost.
    take(process.readAllStandardOutput());

    if (*hung)
        faults->append({announced, QStringLiteral("Qt's reader hangs: no word from it for %1 s").arg(quietMs / 1000)});
    else if (process.exitStatus() == QProcess::CrashExit)
        faults->append({announced, QStringLiteral("Qt's reader crashed (signal %1)").arg(process.exitCode())});
    else if (process.exitCode() != 0 || !done)
        faults->append({announced, QStringLiteral("the reader ended with %1 before its end").arg(process.exitCode())});
    else
        return -1;
    // The last key announced counts as the one it ended on. If the child crashed before announcing
    // any key, this is -1 and run() stops.
    return announced;
}

} // namespace

QVector<QtIniReaderRun::Fault> QtIniReaderRun::run(const QString& reader, const QVector<File>& files, int limitMiB,
                                                   int maxDepth, int quietMs, bool* hung)
{
    QVector<QtIniReaderRunKey> keys;
    for (int file = 0; file < files.size(); ++file) {
        for (const QString& key : files.at(file).keys)
            keys.append({file, key});
    }
    // After a crash the reader goes on with the next key; a hang ends the
    // run, each costs the time of silence.
    QVector<Fault> faults;
    int start = 0;
    *hung = false;
    while (start < keys.size()) {
        const int ended = qtIniReaderRunFrom(reader, files, keys, start, limitMiB, maxDepth, quietMs, &faults, hung);
        // A clean end returns -1, which is less than any start, and a hang also stops the loop.
        // Otherwise the next child starts after the key the last one ended on: a crash at key 4 of
        // 10 restarts at key 5.
        if (ended < start || *hung)
            break;
        start = ended + 1;
    }
    return faults;
}
