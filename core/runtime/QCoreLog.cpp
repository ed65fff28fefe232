#include "QCoreLog.h"

#include "QueryAnswer.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QMutexLocker>
#include <QStringRef>
#include <QStringView>

#include <cstdio>
#include <limits>

namespace {

constexpr int kIdWidth = 30;
constexpr int kAddressWidth = 20;
// The time stamp with its blank, the three separators and the line break.
constexpr int kFrameLength = 20 + 2 + 3 + 3 + 2;
// "... (<up to 10 digits> characters)", "... (<up to 10 digits> more lines)".
constexpr int kLongestNote = 27;
constexpr int kLongestLabel = QCoreLog::kMaxLabelLength + kLongestNote;
constexpr int kLongestCountLine = kFrameLength + 2 * kLongestLabel + kLongestNote;
constexpr int kLongestLine = kLongestCountLine + QCoreLog::kMaxTextLength;
static_assert(kLongestLine + kLongestCountLine <= QCoreLog::kMaxMessageBytes,
              "the first line of every message fits its share, with the count of the rest");
static_assert(QCoreLog::kMaxMessageBytes / (kFrameLength + kIdWidth + kAddressWidth) <= QCoreLog::kTailCapacity,
              "a message never pushes its own first lines out of the tail");

// 8-bit texts of the char* entries are Latin-1, like the bytes of the files.
QString fromEightBit(const char* text)
{
    return text ? QString::fromLatin1(text) : QString();
}

// Whether a text view breaks a line or starts a block at the character, or
// lets it reorder what follows: the line and paragraph separators, the marks
// Qt's text document takes for the start and end of a frame (U+FDD0, U+FDD1),
// and the bidirectional controls (the marks, embeddings, overrides and
// isolates), which could show a line reversed or its columns out of order.
bool breaksOrReorders(ushort c)
{
    switch (c) {
    case 0x061c: // arabic letter mark
    case 0x200e: // left-to-right mark
    case 0x200f: // right-to-left mark
    case 0x2028:
    case 0x2029:
    case 0xfdd0:
    case 0xfdd1:
        return true;
    default:
        return (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
    }
}

// How a character of a field is written: 0 when as it is, else the length of
// its escape, put into `escape`. Escaped are the C0 and C1 controls and DEL,
// which end or garble a line in a file or on a terminal, the characters a
// text view breaks at or reorders by, and the backslash itself, so that every
// backslash written starts an escape.
int escapeOf(ushort c, QChar* escape)
{
    const auto hex = [](int digit) { return QChar(digit < 10 ? '0' + digit : 'A' + digit - 10); };
    escape[0] = QLatin1Char('\\');
    switch (c) {
    case '\\': escape[1] = QLatin1Char('\\'); return 2;
    case '\r': escape[1] = QLatin1Char('r'); return 2;
    case '\n': escape[1] = QLatin1Char('n'); return 2;
    case '\t': escape[1] = QLatin1Char('t'); return 2;
    default: break;
    }
    int digits = 0;
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) {
        escape[1] = QLatin1Char('x');
        digits = 2;
    } else if (breaksOrReorders(c)) {
        escape[1] = QLatin1Char('u');
        digits = 4;
    } else {
        return 0;
    }
    for (int i = 0; i < digits; ++i)
        escape[2 + i] = hex((c >> (4 * (digits - 1 - i))) & 0xf);
    return 2 + digits;
}

// Appends the field escaped. When that is longer than `maxLength`, only the
// escapes and characters that fit whole (never half a surrogate pair) are
// appended, and how long the field was; only that start is walked.
void appendField(QString& line, QStringView field, int maxLength)
{
    const int start = line.size();
    QChar escape[6];
    for (qsizetype i = 0; i < field.size();) {
        const QChar c = field.at(i);
        int length = escapeOf(c.unicode(), escape);
        const bool escaped = length > 0;
        if (!escaped)
            length = c.isHighSurrogate() && i + 1 < field.size() && field.at(i + 1).isLowSurrogate() ? 2 : 1;
        if (line.size() - start + length > maxLength) {
            line += QStringLiteral("... (%1 characters)").arg(field.size());
            return;
        }
        line.append(escaped ? escape : field.data() + i, length);
        i += escaped ? 1 : length;
    }
}

void appendLabel(QString& line, QStringView label, int width)
{
    const int start = line.size();
    appendField(line, label, QCoreLog::kMaxLabelLength);
    if (line.size() - start < width)
        line.resize(start + width, QLatin1Char(' '));
}

// The one place a line is formed, for the files, the console and the tail:
// every field passes its escapes and its bound here.
QString formatLine(QStringView text, QStringView id, QStringView address)
{
    QString line = QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("hh:mm:ss dd.MM.yyyy "));
    line += QLatin1String("| ");
    appendLabel(line, id, kIdWidth);
    line += QLatin1String(" | ");
    appendLabel(line, address, kAddressWidth);
    line += QLatin1String(" | ");
    appendField(line, text, QCoreLog::kMaxTextLength);
    line += QLatin1String("\r\n");
    return line;
}

QString moreLines(int count)
{
    return QStringLiteral("... (%1 more lines)").arg(count);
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

void QCoreLog::writeLine(const QString& line)
{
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
    {
        QMutexLocker lock(&m_mutex);
        // The size is tested only before a message, so a file grows past the
        // limit by at most one message's share.
        if (m_file && m_file->size() >= m_maxFileSize && !rotate()) {
            // The message that needed the new file is lost; later ones go on
            // to the tail and the console until a folder opens again.
            m_file.reset();
            return;
        }
        // Every "\n", with one "\r" before it, ends a line; an empty message
        // or one ending in a line break gives an empty last line. The lines
        // are taken one by one and written while the message keeps within its
        // share with room left for a line that counts the rest; from the
        // first that does not fit on, they are only counted. Each line's
        // characters are its bytes in the files.
        const int countRoom = formatLine(moreLines(std::numeric_limits<int>::max()), id, address).size();
        int written = 0;
        int start = 0;
        for (;;) {
            const int lineBreak = message.indexOf(QLatin1Char('\n'), start);
            int end = lineBreak < 0 ? message.size() : lineBreak;
            if (lineBreak >= 0 && end > start && message.at(end - 1) == QLatin1Char('\r'))
                --end;
            const QString line = formatLine(QStringView(message).mid(start, end - start), id, address);
            if (written + line.size() + (lineBreak < 0 ? 0 : countRoom) > kMaxMessageBytes) {
                const int rest = message.midRef(start).count(QLatin1Char('\n')) + 1;
                writeLine(formatLine(moreLines(rest), id, address));
                break;
            }
            writeLine(line);
            written += line.size();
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
