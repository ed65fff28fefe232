#pragma once

#include <QString>

// Counts the times a file is written as QSettings writes it: a finished file
// moved onto its name, as the kernel reports it for the file's folder (an
// open for writing alone is no write: QSettings opens the file read-write
// just to learn whether it may write). The kernel queues each report as the
// move happens, so the count read right after an operation is exact, with no
// waiting.
class FileWriteCounter
{
public:
    explicit FileWriteCounter(const QString& filePath);
    ~FileWriteCounter();
    FileWriteCounter(const FileWriteCounter&) = delete;
    FileWriteCounter& operator=(const FileWriteCounter&) = delete;

    bool isWatching() const { return m_watch >= 0; }
    // Writes since the counter was made.
    int count();

private:
    QString m_name;
    int m_fd = -1;
    int m_watch = -1;
    int m_count = 0;
};
