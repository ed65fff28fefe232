#pragma once

#include "IfAppLog.h"
#include "QNotify.h"

#include <QDir>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

class QFile;

// The core log. Every line of a message becomes one line
// "hh:mm:ss dd.MM.yyyy | <id, 30> | <address, 20> | <text>\r\n", written in
// Latin-1 to the current of the rotating files "log1.txt" .. "log4.txt" of the
// log folder, kept in a numbered tail of the last 100 lines and, when asked
// for, echoed to standard output. The highest file number present is the
// newest file. After each message the line notifier is notified once, outside
// the log's own lock, so a subscriber may read `lines` from its callback.
//
// A line is one entry whatever its fields hold: in the id, the address and
// the text, a backslash is written "\\", a carriage return "\r", a line feed
// "\n", a tab "\t", any other control character "\xNN", and "\uNNNN"
// (upper-case hex) each character at which a text view breaks a line or
// starts a block, or by which it reorders the text: the Unicode line and
// paragraph separators, U+FDD0 and U+FDD1 (Qt's marks of a frame) and the
// bidirectional controls U+061C, U+200E, U+200F, U+202A..U+202E and
// U+2066..U+2069. Every backslash thus starts an escape, and no field can end
// its line, write one of its own, or show its line reversed, in a file or in
// the log view. The text's own line breaks still part it into lines, each
// with the message's time stamp and labels.
//
// A label or a line's text longer than its bound is cut in the log itself
// and ends in "... (<length> characters)", never inside an escape; a message
// whose lines would pass its share of bytes ends, in a line of its own, with
// "... (<count> more lines)". A value of megabytes (a damaged address, a
// server's text) thus neither pushes the history out of the files nor stays
// in the tail.
class QCoreLog final : public IfAppLog
{
    Q_DISABLE_COPY(QCoreLog)

public:
    static constexpr quint8 kFileCount = 4;
    static constexpr int kTailCapacity = 100;
    static constexpr qint64 kDefaultMaxFileSize = 2097152;
    // Far beyond any real id, address or line of text.
    static constexpr int kMaxLabelLength = 256;
    static constexpr int kMaxTextLength = 2048;
    // A message's share of the files, its lines and the count of the rest
    // together: a thousand messages of any size fill half of the four files
    // of the default size, and the history before them stays.
    static constexpr int kMaxMessageBytes = 4096;

    // An empty `folder` selects `applicationDirectory` + "/logs".
    QCoreLog(bool consoleEcho, const QString& folder, const QString& applicationDirectory);
    ~QCoreLog();

    // Makes `folder` (absolute, created when missing) the log folder and opens
    // its newest file; without a file the log goes on in memory and on the
    // console.
    void setPath(const QString& folder);
    // Any value is accepted; a file of this size or more is rotated before
    // the next message.
    void setMaxFileSize(qint64 bytes);

    // The log folder and the number of the file being written (tests, tools).
    QString folder();
    int currentFileNumber();
    bool hasFile();

    // IfAppLog
    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    void setTrace(bool on) override;
    void trace(const char* message, const char* id, const char* address) override;
    bool isTrace() override;
    void add(const QString& message, const QString& id, const QString& address) override;
    void log(const char* message, const char* id, const char* address) override;
    bool check(bool condition, const char* text) override;
    int lines(QStringList* out, int since) override;
    IfNotify* lineNotify() override;

    virtual bool _query(const Uuid& id, void** out);

private:
    // All with the mutex held.
    bool openFile();
    bool rotate();
    void writeLine(const QString& line);
    QString fileName(int number) const;

    const quint8 m_fileCount = kFileCount;
    const int m_tailCapacity = kTailCapacity;
    bool m_trace = false;
    const bool m_consoleEcho;
    const QString m_applicationDirectory;
    quint8 m_fileNumber = 1;
    qint64 m_maxFileSize = kDefaultMaxFileSize;
    int m_droppedLines = 0;
    std::unique_ptr<QFile> m_file;
    QDir m_folder;
    QMutex m_mutex;
    QStringList m_tail;
    QNotify m_lineNotify;
};
