#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Runs the reader program (QtIniReaderMain.cpp) on settings files: Qt's own
// reader in a child process, under an address-space limit, watched for a
// crash, a hang (no word from it for a while), a refused allocation and a
// value nested deeper than allowed. After a crash it goes on with the next
// key; a hang ends the run.
class QtIniReaderRun
{
public:
    struct File
    {
        QString path;
        QStringList keys;
    };

    struct Fault
    {
        // The key's place counted over all files.
        int key = -1;
        QString what;
    };

    // Faults found, none when every key was read; `hung` tells whether the
    // run ended in a hang.
    static QVector<Fault> run(const QString& reader, const QVector<File>& files, int limitMiB, int maxDepth,
                              int quietMs, bool* hung);
};
