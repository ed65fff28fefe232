#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A fresh application folder holding copies of the built libraries (and the
// host program), as an installation has them, and a home folder of its own
// that the process's HOME points to while the folder lives: the control's
// settings and core's logs land there.
class TestAppFolder
{
public:
    // Which of the built files to copy: the control, its layer, the media
    // library, and core unless withCore is false.
    explicit TestAppFolder(bool withCore = true, const QStringList& extra = {});
    ~TestAppFolder();

    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    QString home() const { return m_dir.filePath(QStringLiteral("home")); }
    QString control() const { return file(QStringLiteral("libKOVViewerControl.so")); }
    // The log file core writes with no log option: home + "/KOV/logs".
    QString coreLogFile() const;
    // The log file's lines, the line ends taken off.
    QStringList coreLogLines() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    bool m_valid = false;
};

// One line of core's log, split into its fields.
struct TestLogLine
{
    QString id;
    QString address;
    QString text;
};

// False for a line that is not in the log's format.
bool parseLogLine(const QString& line, TestLogLine* out);

// The names of this process's threads.
QStringList testThreadNames();
