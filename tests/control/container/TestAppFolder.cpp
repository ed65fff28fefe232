/*
 * Builds a throwaway application folder by copying the built control libraries, optionally core,
 * and any extra programs from KOV_APP_DIR. It then points HOME at a home folder inside it, so code
 * started while the object lives writes its settings and core log there. The destructor puts the
 * old HOME back. The helpers read and split that core log, and list the names of this process's
 * threads.
 */
#include "TestAppFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

TestAppFolder::TestAppFolder(bool withCore, const QStringList& extra)
    : m_oldHome(qgetenv("HOME"))
{
    // Every failure returns early and leaves m_valid false, so callers must check isValid before
    // use.
    if (!m_dir.isValid())
        return;
    QStringList names{"libKOVViewerControl.so", "libkovactivex.so", "libpixkern.so"};
    if (withCore)
        names << "libcore.so";
    names << extra;
    const QDir built(QStringLiteral(KOV_APP_DIR));
    for (const QString& name : names) {
        if (!QFile::copy(built.filePath(name), m_dir.filePath(name)))
            return;
        // Programs keep their execute permission.
        QFile::setPermissions(m_dir.filePath(name), QFile::permissions(built.filePath(name)));
    }
    if (!QDir().mkpath(home()))
        return;
    // HOME is changed only after every copy and the home folder have succeeded.
    qputenv("HOME", QFile::encodeName(home()));
    m_valid = true;
}

TestAppFolder::~TestAppFolder()
{
    qputenv("HOME", m_oldHome);
}

QString TestAppFolder::coreLogFile() const
{
    return home() + QStringLiteral("/KOV/logs/log1.txt");
}

QStringList TestAppFolder::coreLogLines() const
{
    QFile file(coreLogFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The log uses CRLF, so "a\r\nb\r\n" splits into "a", "b", "" and the trailing empty entry is
    // dropped below.
    QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool parseLogLine(const QString& line, TestLogLine* out)
{
    // "hh:mm:ss dd.MM.yyyy | id | address | text", the id and address padded.
    static const QRegularExpression format(
        QStringLiteral("^\\d\\d:\\d\\d:\\d\\d \\d\\d\\.\\d\\d\\.\\d{4} \\| (.*?) *\\| (.*?) *\\| (.*)$"));
    const QRegularExpressionMatch match = format.match(line);
    if (!match.hasMatch())
        return false;
    out->id = match.captured(1);
    out->address = match.captured(2);
    out->text = match.captured(3);
    return true;
}

QStringList testThreadNames()
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    // Each entry under /proc/self/task is one thread; its comm file ends in a newline, hence the
    // trimming, and unreadable entries are skipped.
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromLocal8Bit(comm.readAll()).trimmed();
    }
    return names;
}
