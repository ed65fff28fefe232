#include "IniValueScan.h"

#include "VariantStreamCheck.h"

#include <QStringList>
#include <QTextCodec>

namespace {

// The characters that break a run of plain text in a line, and those taken
// as space around it, as Qt's INI reader has them.
bool iniValueScanIsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

struct IniValueScanLine
{
    int begin = 0;
    int end = 0;
    // The first "=" outside quotes, or -1.
    int equals = -1;
};

// The next line from `at`: leading space skipped; a comment at its start
// skipped to the end of its line, with the space after it; ended by a line
// break or ";" outside
// quotes; a backslash takes the next character (and a line break pair) with
// it. False at the end of the text.
bool iniValueScanNextLine(const QByteArray& text, int* at, IniValueScanLine* line)
{
    const char* data = text.constData();
    const int size = text.size();
    int begin = *at;
    while (begin < size && iniValueScanIsSpace(data[begin]))
        ++begin;
    int equals = -1;
    bool quoted = false;
    int i = begin;
    bool ended = false;
    while (i < size && !ended) {
        const char c = data[i++];
        switch (c) {
        case '=':
            if (!quoted && equals < 0)
                equals = i - 1;
            break;
        case '\n':
        case '\r':
            if (i == begin + 1) {
                ++begin;
            } else if (!quoted) {
                --i;
                ended = true;
            }
            break;
        case '\\':
            if (i < size) {
                const char escaped = data[i++];
                if (i < size
                    && ((escaped == '\n' && data[i] == '\r') || (escaped == '\r' && data[i] == '\n')))
                    ++i;
            }
            break;
        case '"':
            quoted = !quoted;
            break;
        case ';':
            if (i == begin + 1) {
                while (i < size && data[i] != '\n' && data[i] != '\r')
                    ++i;
                while (i < size && iniValueScanIsSpace(data[i]))
                    ++i;
                begin = i;
            } else if (!quoted) {
                --i;
                ended = true;
            }
            break;
        default:
            break;
        }
    }
    *at = i;
    line->begin = begin;
    line->end = i;
    line->equals = equals;
    return i > begin;
}

// A key or section name: "\" stands for "/", "%XX" and "%UXXXX" for the
// character of that code. Only for the log: nothing depends on it.
QString iniValueScanName(const QByteArray& text, int from, int to)
{
    QString name;
    int i = from;
    while (i < to) {
        const char c = text.at(i);
        if (c == '\\') {
            name += QLatin1Char('/');
            ++i;
            continue;
        }
        const int digits = i + 1 < to && text.at(i + 1) == 'U' ? 4 : 2;
        const int first = digits == 4 ? i + 2 : i + 1;
        bool ok = false;
        const uint code = c == '%' && first + digits <= to ? text.mid(first, digits).toUInt(&ok, 16) : 0;
        if (ok) {
            name += QChar(ushort(code));
            i = first + digits;
        } else {
            name += QLatin1Char(c);
            ++i;
        }
    }
    return name;
}

QString iniValueScanSection(const QByteArray& text, const IniValueScanLine& line)
{
    const int close = text.indexOf(']', line.begin);
    const int to = close < 0 || close >= line.end ? line.end : close;
    const QByteArray raw = text.mid(line.begin + 1, to - line.begin - 1).trimmed();
    if (raw.compare("general", Qt::CaseInsensitive) == 0)
        return QString();
    if (raw.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(raw.mid(1));
    return iniValueScanName(raw, 0, raw.size());
}

// A value's text taken apart as Qt's INI reader does it: escapes resolved,
// quotes dropped, space around it trimmed, and an unquoted comma making a
// list. One string when there is no such comma. Runs of plain bytes are read
// through the codec when there is one, else one character per byte.
class IniValueScanValue
{
public:
    IniValueScanValue(const QByteArray& text, int from, int to, QTextCodec* codec)
        : m_text(text)
        , m_i(from)
        , m_to(to)
        , m_codec(codec)
    {
    }

    QStringList strings()
    {
        skipSpaces();
        while (m_i < m_to) {
            const char c = m_text.at(m_i);
            if (c == '\\') {
                if (!escape())
                    return finish();
            } else if (c == '"') {
                ++m_i;
                m_currentQuoted = true;
                m_inQuotes = !m_inQuotes;
                if (!m_inQuotes)
                    skipSpaces();
            } else if (c == ',' && !m_inQuotes) {
                if (!m_currentQuoted)
                    chop();
                m_list.append(m_current);
                m_isList = true;
                m_current.clear();
                m_currentQuoted = false;
                ++m_i;
                skipSpaces();
            } else {
                plainRun();
            }
        }
        if (!m_currentQuoted)
            chop();
        return finish();
    }

private:
    void skipSpaces()
    {
        while (m_i < m_to && (m_text.at(m_i) == ' ' || m_text.at(m_i) == '\t'))
            ++m_i;
        m_chopLimit = m_current.size();
    }

    // Trailing spaces that came as plain text, not from an escape.
    void chop()
    {
        int n = m_current.size();
        while (n > m_chopLimit && (m_current.at(n - 1) == QLatin1Char(' ') || m_current.at(n - 1) == QLatin1Char('\t')))
            --n;
        m_current.truncate(n);
    }

    QStringList finish()
    {
        if (!m_isList)
            return QStringList{m_current};
        m_list.append(m_current);
        return m_list;
    }

    void plainRun()
    {
        int j = m_i + 1;
        while (j < m_to && m_text.at(j) != '\\' && m_text.at(j) != '"' && m_text.at(j) != ',')
            ++j;
        if (m_codec) {
            m_current += m_codec->toUnicode(m_text.constData() + m_i, j - m_i);
        } else {
            for (int k = m_i; k < j; ++k)
                m_current += QLatin1Char(m_text.at(k));
        }
        m_i = j;
    }

    // At a backslash. False when the value ends inside the escape, which
    // ends the value untrimmed.
    bool escape()
    {
        static const char simple[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                         {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
        ++m_i;
        if (m_i >= m_to)
            return false;
        const char c = m_text.at(m_i++);
        for (const auto& pair : simple) {
            if (c == pair[0]) {
                m_current += QLatin1Char(pair[1]);
                m_chopLimit = m_current.size();
                return true;
            }
        }
        if (c == 'x') {
            if (m_i >= m_to)
                return false;
            if (hexDigit(m_text.at(m_i)) >= 0)
                return number(16);
        } else if (c >= '0' && c <= '7') {
            --m_i;
            return number(8);
        } else if (c == '\n' || c == '\r') {
            if (m_i < m_to) {
                const char next = m_text.at(m_i);
                if ((next == '\n' || next == '\r') && next != c)
                    ++m_i;
            }
        }
        // Any other character is dropped with its backslash.
        m_chopLimit = m_current.size();
        return true;
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // As many digits as follow; the code is cut to 16 bits as a QChar is.
    bool number(int base)
    {
        quint32 code = 0;
        while (m_i < m_to) {
            const char c = m_text.at(m_i);
            const int digit = base == 16 ? hexDigit(c) : (c >= '0' && c <= '7' ? c - '0' : -1);
            if (digit < 0)
                break;
            code = code * quint32(base) + quint32(digit);
            ++m_i;
        }
        m_current += QChar(ushort(code & 0xffff));
        if (m_i >= m_to)
            return false;
        m_chopLimit = m_current.size();
        return true;
    }

    const QByteArray& m_text;
    int m_i;
    const int m_to;
    QTextCodec* const m_codec;
    QString m_current;
    QStringList m_list;
    bool m_isList = false;
    bool m_inQuotes = false;
    bool m_currentQuoted = false;
    int m_chopLimit = 0;
};

// Why Qt must not decode this string as a stored value, or empty.
QString iniValueScanCheckString(const QString& value, VariantStreamCheck::Place place)
{
    if (!value.endsWith(QLatin1Char(')')))
        return QString();
    if (value.startsWith(QLatin1String("@Variant(")))
        return VariantStreamCheck::refusal(value.mid(9).toLatin1(), VariantStreamCheck::Format::Qt4, place);
    if (value.startsWith(QLatin1String("@DateTime(")))
        return VariantStreamCheck::refusal(value.mid(10).toLatin1(), VariantStreamCheck::Format::Qt56);
    return QString();
}

// Why the value of this line must not reach Qt's decoder, or empty. Raw
// bytes above 127 are read both ways Qt may read them: one character per
// byte, and as UTF-8 (how a reader that met a byte order mark reads them).
// A list of values is never stored where a picture is.
QString iniValueScanCheckValue(const QByteArray& text, int from, int to, VariantStreamCheck::Place place)
{
    const QByteArray raw = QByteArray::fromRawData(text.constData() + from, to - from);
    if (!raw.contains('@') && !raw.contains('\\'))
        return QString();
    bool high = false;
    for (const char c : raw)
        high = high || uchar(c) > 127;
    QVector<QTextCodec*> codecs{nullptr};
    if (high)
        codecs.append(QTextCodec::codecForName("UTF-8"));
    for (QTextCodec* codec : codecs) {
        const QStringList strings = IniValueScanValue(text, from, to, codec).strings();
        for (const QString& value : strings) {
            const QString reason =
                iniValueScanCheckString(value, strings.size() == 1 ? place : VariantStreamCheck::Place::Other);
            if (!reason.isEmpty())
                return reason;
        }
    }
    return QString();
}

// Where the first line after a UTF-8 byte order mark ends (its first line
// break, or the end of the text), or -1 without the mark. Qt reads the
// lines after the mark, but takes the mark into the name of a key on that
// line.
int iniValueScanFirstLineEnd(const QByteArray& text)
{
    if (!text.startsWith("\xef\xbb\xbf"))
        return -1;
    int i = 3;
    while (i < text.size() && text.at(i) != '\n' && text.at(i) != '\r')
        ++i;
    return i;
}

} // namespace

QVector<IniValueScan::Refusal> IniValueScan::refusals(const QByteArray& text, const QString& filePath)
{
    QVector<Refusal> found;
    const int firstLineEnd = iniValueScanFirstLineEnd(text);
    int at = firstLineEnd >= 0 ? 3 : 0;
    QString section;
    // A picture is taken in the first line of the panorama's key only: Qt
    // decodes every line, and a key written twice is decoded twice.
    bool panoramaSection = false;
    bool panoramaSeen = false;
    IniValueScanLine line;
    while (iniValueScanNextLine(text, &at, &line)) {
        const int nameBegin = line.begin < firstLineEnd ? 0 : line.begin;
        if (text.at(line.begin) == '[') {
            section = iniValueScanSection(text, line);
            panoramaSection = VariantStreamCheck::isPanoramaSection(filePath, section);
            continue;
        }
        if (line.equals < 0)
            continue;
        int keyEnd = line.equals;
        while (keyEnd > line.begin && (text.at(keyEnd - 1) == ' ' || text.at(keyEnd - 1) == '\t'))
            --keyEnd;
        VariantStreamCheck::Place place = VariantStreamCheck::Place::Other;
        if (panoramaSection && !panoramaSeen
            && iniValueScanName(text, nameBegin, keyEnd) == QLatin1String(VariantStreamCheck::PanoramaKey)) {
            place = VariantStreamCheck::Place::Panorama;
            panoramaSeen = true;
        }
        const QString reason = iniValueScanCheckValue(text, line.equals + 1, line.end, place);
        if (reason.isEmpty())
            continue;
        Refusal refusal;
        refusal.section = section.isEmpty() ? QStringLiteral("General") : section;
        refusal.key = iniValueScanName(text, nameBegin, keyEnd);
        refusal.begin = line.begin;
        refusal.end = line.end;
        refusal.reason = reason;
        found.append(refusal);
    }
    return found;
}

QByteArray IniValueScan::without(const QByteArray& text, const QVector<Refusal>& refusals)
{
    const int firstLineEnd = iniValueScanFirstLineEnd(text);
    QByteArray kept;
    kept.reserve(text.size());
    int from = 0;
    for (const Refusal& refusal : refusals) {
        kept.append(text.constData() + from, refusal.begin - from);
        from = refusal.end;
        // The line after it must not become the first: its key would take
        // the byte order mark into its name.
        if (refusal.begin < firstLineEnd)
            continue;
        if (text.mid(from, 2) == "\r\n")
            from += 2;
        else if (from < text.size() && (text.at(from) == '\n' || text.at(from) == '\r'))
            ++from;
    }
    kept.append(text.constData() + from, text.size() - from);
    return kept;
}
