#include "QCoreLog.h"

#include "QueryAnswer.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QMutexLocker>
#include <QStringRef>

#include <cstdio>

namespace {

constexpr int kIdWidth = 30;
constexpr int kAddressWidth = 20;

// 8-bit texts of the char* entries are Latin-1, like the bytes of the files.
QString fromEightBit(const char* text)
{
    return text ? QString::fromLatin1(text) : QString();
}

// The field whole up to `maxLength` characters, else its first characters
// (never half of a surrogate pair) and how long it was.
QString coreLogCut(const QStringRef& field, int maxLength)
{
    if (field.size() <= maxLength)
        return field.toString();
    int length = maxLength;
    if (field.at(length - 1).isHighSurrogate())
        --length;
    return field.left(length) + QStringLiteral("... (%1 characters)").arg(field.size());
}

QString coreLogCut(const QString& field, int maxLength)
{
    return coreLogCut(QStringRef(&field), maxLength);
}

QString formatLine(const QString& text, const QString& id, const QString& address)
{
    // One substitution pass for the three fields, so that a "%2" inside an id
    // or address stays text instead of pulling in the next field.
    return QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("hh:mm:ss dd.MM.yyyy "))
           + QStringLiteral("| %1 | %2 | %3\r\n")
                 .arg(id.leftJustified(kIdWidth), address.leftJustified(kAddressWidth), text);
}

} // namespace

QCoreLog::QCoreLog(bool consoleEcho, const QString& folder, const QString& applicationDirectory)
    : m_consoleEcho(consoleEcho)
    , m_applicationDirectory(applicationDirectory)
{
    setPath(folder);
}

QCoreLog::~QCoreLog() = default;

bool QCoreLog::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownInterface::IID || id == IfAppLog::IID)
        return QueryAnswer::give<IfAppLog>(out, this);
    return QueryAnswer::refuse(out);
}

void QCoreLog::setPath(const QString& folder)
{
    QMutexLocker lock(&m_mutex);
    const QString path = folder.isEmpty() ? m_applicationDirectory + QStringLiteral("/logs") : folder;
    m_folder.setPath(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    if (!m_folder.exists())
        m_folder.mkpath(QStringLiteral("."));
    if (!openFile())
        m_file.reset();
}

void QCoreLog::setMaxFileSize(qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    m_maxFileSize = bytes;
}

QString QCoreLog::folder()
{
    QMutexLocker lock(&m_mutex);
    return m_folder.path();
}

int QCoreLog::currentFileNumber()
{
    QMutexLocker lock(&m_mutex);
    return m_fileNumber;
}

bool QCoreLog::hasFile()
{
    QMutexLocker lock(&m_mutex);
    return m_file != nullptr;
}

QString QCoreLog::fileName(int number) const
{
    return m_folder.filePath(QStringLiteral("log%1.txt").arg(number));
}

bool QCoreLog::openFile()
{
    m_file.reset();
    // The highest number present is the newest file; without any, start at 1.
    quint8 chosen = 1;
    for (quint8 number = m_fileCount; number > 1; --number) {
        if (QFile::exists(fileName(number))) {
            chosen = number;
            break;
        }
    }
    m_fileNumber = chosen;
    m_file = std::make_unique<QFile>(fileName(m_fileNumber));
    return m_file->open(QIODevice::WriteOnly | QIODevice::Append);
}

bool QCoreLog::rotate()
{
    m_file.reset();
    if (m_fileNumber == m_fileCount) {
        // The oldest file goes and every other one moves down a number; a
        // rename that cannot be done (a missing file) is skipped.
        QFile::remove(fileName(1));
        for (int number = 2; number <= m_fileCount; ++number)
            QFile::rename(fileName(number), fileName(number - 1));
    } else {
        ++m_fileNumber;
    }
    m_file = std::make_unique<QFile>(fileName(m_fileNumber));
    return m_file->open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void QCoreLog::writeLine(const QString& text, const QString& id, const QString& address)
{
    const QString line = formatLine(text, id, address);
    m_tail.append(line);
    if (m_tail.size() > m_tailCapacity) {
        m_tail.removeFirst();
        ++m_droppedLines;
    }
    const QByteArray bytes = line.toLatin1();
    if (m_file)
        m_file->write(bytes);
    if (m_consoleEcho)
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

void QCoreLog::add(const QString& message, const QString& id, const QString& address)
{
    // The labels are the same on every line of the message.
    const QString shownId = coreLogCut(id, kMaxLabelLength);
    const QString shownAddress = coreLogCut(address, kMaxLabelLength);
    {
        QMutexLocker lock(&m_mutex);
        // The size is tested only before a message, so a file grows past the
        // limit by at most the lines of one message.
        if (m_file && m_file->size() >= m_maxFileSize && !rotate()) {
            // The message that needed the new file is lost; later ones go on
            // to the tail and the console until a folder opens again.
            m_file.reset();
            return;
        }
        // Every "\n", with one "\r" before it, ends a line; an empty message
        // or one ending in a line break gives an empty last line. The lines
        // are taken one by one; past the bound they are only counted, and
        // the whole message, its count included, fits in the tail.
        int start = 0;
        for (int lineNumber = 1;; ++lineNumber) {
            const int lineBreak = message.indexOf(QLatin1Char('\n'), start);
            if (lineNumber == kMaxMessageLines && lineBreak >= 0) {
                const int rest = message.midRef(start).count(QLatin1Char('\n')) + 1;
                writeLine(QStringLiteral("... (%1 more lines)").arg(rest), shownId, shownAddress);
                break;
            }
            int end = lineBreak < 0 ? message.size() : lineBreak;
            if (lineBreak >= 0 && end > start && message.at(end - 1) == QLatin1Char('\r'))
                --end;
            writeLine(coreLogCut(message.midRef(start, end - start), kMaxTextLength), shownId, shownAddress);
            if (lineBreak < 0)
                break;
            start = lineBreak + 1;
        }
        if (m_file)
            m_file->flush();
        if (m_consoleEcho)
            std::fflush(stdout);
    }
    m_lineNotify.notify();
}

void QCoreLog::setTrace(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_trace = on;
}

bool QCoreLog::isTrace()
{
    QMutexLocker lock(&m_mutex);
    return m_trace;
}

void QCoreLog::trace(const char* message, const char* id, const char* address)
{
    if (isTrace())
        add(fromEightBit(message), fromEightBit(id), fromEightBit(address));
}

void QCoreLog::log(const char* message, const char* id, const char* address)
{
    add(fromEightBit(message), fromEightBit(id), fromEightBit(address));
}

bool QCoreLog::check(bool condition, const char* text)
{
    if (!condition)
        add(fromEightBit(text), QString(), QStringLiteral("Core"));
    return condition;
}

int QCoreLog::lines(QStringList* out, int since)
{
    QMutexLocker lock(&m_mutex);
    if (out) {
        // Lines before the tail are gone; a negative start reads the whole tail.
        const qint64 first = qMax<qint64>(0, qint64(since) - m_droppedLines);
        for (qint64 i = first; i < m_tail.size(); ++i)
            out->append(m_tail.at(int(i)));
    }
    return m_droppedLines + m_tail.size();
}

IfNotify* QCoreLog::lineNotify()
{
    return &m_lineNotify;
}
