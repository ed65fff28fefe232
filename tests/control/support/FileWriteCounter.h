#pragma once

#include <QString>

// Counts the times a file is written as QSettings writes it: a finished file
// given the file's name, as the kernel reports it for the file's folder.
// QSettings makes a file's first version by linking the finished file to the
// name (reported as a creation) and every later one by moving a finished file
// onto it (reported as the name moved to); an open for writing alone is no
// write, as QSettings opens the file read-write just to learn whether it may
// write. The kernel merges a report with the one before it while both are
// unread and alike, so the moves away from the temporary names are watched
// too: they come between two moves onto the name, and no two reports in a
// row are alike. The kernel queues each report as it happens, so the count
// read right after an operation is exact, with no waiting. When the kernel's
// queue overflowed, reports were lost: the count fails the test.
class FileWriteCounter
{
public:
    explicit FileWriteCounter(const QString& filePath);
    ~FileWriteCounter();
    FileWriteCounter(const FileWriteCounter&) = delete;
    FileWriteCounter& operator=(const FileWriteCounter&) = delete;

    bool isWatching() const { return m_watch >= 0; }
    // Writes since the counter was made; after an overflow a failure of the
    // test and a count no expectation takes.
    int count();

private:
    QString m_name;
    int m_fd = -1;
    int m_watch = -1;
    int m_count = 0;
    bool m_overflowed = false;
};
