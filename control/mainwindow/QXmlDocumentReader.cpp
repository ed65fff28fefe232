#include "QXmlDocumentReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QDomDocument>
#include <QIODevice>
#include <QStringView>
#include <QXmlInputSource>

namespace {

// setContent's reader takes either character for the end of its input.
bool xmlDocumentReaderEndsInput(QChar c)
{
    return (c.unicode() | 1) == 0xFFFF;
}

bool xmlDocumentReaderIsSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

bool xmlDocumentReaderIsQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// The characters of a string that setContent's reader is given: those
// before its first end mark.
QStringView xmlDocumentReaderInput(const QString& text)
{
    const QChar* const begin = text.constData();
    const QChar* const end = begin + text.size();
    for (const QChar* c = begin; c != end; ++c) {
        if (xmlDocumentReaderEndsInput(*c))
            return QStringView(begin, c - begin);
    }
    return QStringView(text);
}

// The characters setContent's reader is given for these bytes: decoded by
// the very input source that setContent puts over them (the byte order mark,
// then the encoding the XML declaration names), up to the first end mark.
QString xmlDocumentReaderDecode(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    QString text;
    text.reserve(data.size());
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QXmlInputSource source(&buffer);
    for (;;) {
        // A piece of input used up reads as one end-of-data mark, after which
        // the next piece is fetched; the reader steps over that mark alike.
        QChar c = source.next();
        if (c == QChar(QXmlInputSource::EndOfData))
            c = source.next();
        if (xmlDocumentReaderEndsInput(c))
            break;
        text.append(c);
    }
    QT_WARNING_POP
    return text;
}

// Where the text goes on after the first `close` from `from` on; -1 when
// there is none.
int xmlDocumentReaderAfter(QStringView text, int from, QLatin1String close)
{
    const int at = int(text.indexOf(close, from));
    return at < 0 ? -1 : at + close.size();
}

// The same for a tag or a declaration, whose quoted values may hold `close`
// themselves: after the first `close` outside quotes. With `bracket` given,
// a '[' outside quotes ends the search too; it is reported, and its place
// returned.
int xmlDocumentReaderAfterQuoted(QStringView text, int from, QLatin1String close, bool* bracket)
{
    QChar quote;
    for (int i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (xmlDocumentReaderIsQuote(c)) {
            quote = c;
        } else if (text.mid(i).startsWith(close)) {
            return i + close.size();
        } else if (bracket && c == QLatin1Char('[')) {
            *bracket = true;
            return i;
        }
    }
    return -1;
}

int xmlDocumentReaderLineOf(QStringView text, int position)
{
    int line = 1;
    for (int i = 0; i < position; ++i) {
        if (text[i] == QLatin1Char('\n'))
            ++line;
        else if (text[i] == QLatin1Char('\r') && (i + 1 == text.size() || text[i + 1] != QLatin1Char('\n')))
            ++line;
    }
    return line;
}

enum class XmlDocumentReaderMarkup
{
    StartTag,
    EndTag,
    // A document type with an internal subset.
    Declarations,
    Other,
};

// The markup that begins at `open` (a '<') as setContent's reader finds it,
// and where it ends (-1 when it is not closed). A start tag is left to the
// caller (`end` stays -1), whose quoted values may hold '>'.
XmlDocumentReaderMarkup xmlDocumentReaderMarkup(QStringView text, int open, int* end)
{
    const QStringView rest = text.mid(open);
    *end = -1;
    if (rest.startsWith(QLatin1String("<!--"))) {
        *end = xmlDocumentReaderAfter(text, open + 4, QLatin1String("-->"));
    } else if (rest.startsWith(QLatin1String("<![CDATA["))) {
        *end = xmlDocumentReaderAfter(text, open + 9, QLatin1String("]]>"));
    } else if (rest.startsWith(QLatin1String("<!"))) {
        // The document type, or something the reader refuses anyway.
        bool bracket = false;
        *end = xmlDocumentReaderAfterQuoted(text, open + 2, QLatin1String(">"), &bracket);
        if (bracket)
            return XmlDocumentReaderMarkup::Declarations;
    } else if (rest.startsWith(QLatin1String("<?"))) {
        // Only the XML declaration has quoted values; the reader refuses
        // "xml" as the target of any other instruction.
        if (rest.startsWith(QLatin1String("<?xml")) && rest.size() > 5 && xmlDocumentReaderIsSpace(rest[5]))
            *end = xmlDocumentReaderAfterQuoted(text, open + 5, QLatin1String("?>"), nullptr);
        else
            *end = xmlDocumentReaderAfter(text, open + 2, QLatin1String("?>"));
    } else if (rest.startsWith(QLatin1String("</"))) {
        *end = xmlDocumentReaderAfter(text, open + 2, QLatin1String(">"));
        return XmlDocumentReaderMarkup::EndTag;
    } else {
        return XmlDocumentReaderMarkup::StartTag;
    }
    return XmlDocumentReaderMarkup::Other;
}

enum class XmlDocumentReaderPass
{
    Taken,
    TooDeep,
    Declarations,
};

// The depth pass. It follows only what decides where elements begin and end
// (tags with their quoted values, comments, CDATA sections, processing
// instructions and declarations) the way setContent's reader does, looks at
// each character a bounded number of times and keeps nothing but a count, so
// it costs time in proportion to the text and no stack whatever it holds.
// Whether the text is well-formed is left to setContent, asked only once the
// pass is taken: on text that is not, the pass may end early, but up to the
// place where the reader gives up it never finds less depth than the reader
// builds. `at` gets where a refused text was refused.
XmlDocumentReaderPass xmlDocumentReaderPass(QStringView text, int bound, int* at)
{
    int depth = 0;
    int position = 0;
    for (;;) {
        const int open = int(text.indexOf(QLatin1Char('<'), position));
        if (open < 0)
            return XmlDocumentReaderPass::Taken;
        *at = open;
        int end = -1;
        const XmlDocumentReaderMarkup markup = xmlDocumentReaderMarkup(text, open, &end);
        if (markup == XmlDocumentReaderMarkup::Declarations) {
            return XmlDocumentReaderPass::Declarations;
        } else if (markup == XmlDocumentReaderMarkup::EndTag) {
            depth = qMax(0, depth - 1);
        } else if (markup == XmlDocumentReaderMarkup::StartTag) {
            // A start tag; one that closes itself counts as a level too.
            if (++depth > bound)
                return XmlDocumentReaderPass::TooDeep;
            end = xmlDocumentReaderAfterQuoted(text, open + 1, QLatin1String(">"), nullptr);
            if (end >= 0 && end - 2 > open && text[end - 2] == QLatin1Char('/'))
                --depth;
        }
        // Unclosed: the reader reads on to the end of the text and fails.
        if (end < 0)
            return XmlDocumentReaderPass::Taken;
        position = end;
    }
}

bool xmlDocumentReaderRefuses(QStringView input, QString* error, int* line)
{
    int at = 0;
    const XmlDocumentReaderPass pass = xmlDocumentReaderPass(input, QXmlDocumentReader::MaxDepth, &at);
    if (pass == XmlDocumentReaderPass::Taken)
        return false;
    if (error) {
        *error = pass == XmlDocumentReaderPass::TooDeep
                     ? QStringLiteral("elements nested deeper than %1").arg(QXmlDocumentReader::MaxDepth)
                     : QStringLiteral("a document type with declarations");
    }
    if (line)
        *line = xmlDocumentReaderLineOf(input, at);
    return true;
}

// The value of the character reference at `at` (its '&') as setContent's
// reader takes one: "&#", then "x" and hex digits or decimal digits, then
// ";", worth at most 0xFFFFFFFF (the reader fails on more). -1 when there is
// none there, or one the reader fails on; `end` gets where it ends.
qint64 xmlDocumentReaderReference(QStringView text, int at, int* end)
{
    int i = at + 1;
    if (i >= text.size() || text[i] != QLatin1Char('#'))
        return -1;
    const bool hex = ++i < text.size() && text[i] == QLatin1Char('x');
    if (hex)
        ++i;
    const int digits = i;
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const ushort c = text[i].unicode();
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = value * (hex ? 16 : 10) + quint64(digit);
        if (value > 0xFFFFFFFFu)
            return -1;
    }
    if (i == digits || i == text.size() || text[i] != QLatin1Char(';'))
        return -1;
    *end = i + 1;
    return qint64(value);
}

bool xmlDocumentReaderIsBeyond(qint64 value)
{
    return value > 0xFFFF;
}

// Whether the text holds a character reference beyond U+FFFF anywhere.
bool xmlDocumentReaderHasBeyond(QStringView text)
{
    for (int at = int(text.indexOf(QLatin1Char('&'))); at >= 0; at = int(text.indexOf(QLatin1Char('&'), at + 1))) {
        int end = 0;
        if (xmlDocumentReaderIsBeyond(xmlDocumentReaderReference(text, at, &end)))
            return true;
    }
    return false;
}

// The text setContent's reader is given instead of `input`, so that it takes
// each character reference beyond U+FFFF whole: where the reader takes
// references (character data and quoted attribute values), each such
// reference is replaced by the character it names, written as its pair of
// UTF-16 units, which the reader takes as they are; one past U+10FFFF by
// U+FFFD, counted in `past`. Elsewhere (tags, comments, CDATA sections,
// instructions, the document type) the text is copied as it is, found the
// way the depth pass finds it, in time in proportion to the text. Null when
// there is no such reference.
QString xmlDocumentReaderWhole(QStringView input, QXmlDocumentReader::PastUnicode* past)
{
    if (!xmlDocumentReaderHasBeyond(input))
        return QString();
    QString out;
    out.reserve(input.size());
    const auto copy = [&](int from, int to, bool references) {
        int i = from;
        while (references && i < to) {
            const int found = int(input.mid(i, to - i).indexOf(QLatin1Char('&')));
            if (found < 0)
                break;
            const int at = i + found;
            int end = 0;
            const qint64 value = xmlDocumentReaderReference(input, at, &end);
            if (!xmlDocumentReaderIsBeyond(value) || end > to) {
                out.append(input.mid(i, at + 1 - i));
                i = at + 1;
                continue;
            }
            out.append(input.mid(i, at - i));
            if (value <= 0x10FFFF) {
                out.append(QChar(QChar::highSurrogate(uint(value))));
                out.append(QChar(QChar::lowSurrogate(uint(value))));
            } else {
                out.append(QChar(QChar::ReplacementCharacter));
                if (past->count++ == 0)
                    past->first = input.mid(at, end - at).toString();
            }
            i = end;
        }
        out.append(input.mid(i, to - i));
    };
    int position = 0;
    for (;;) {
        const int open = int(input.indexOf(QLatin1Char('<'), position));
        copy(position, open < 0 ? int(input.size()) : open, true);
        if (open < 0)
            break;
        int end = -1;
        const XmlDocumentReaderMarkup markup = xmlDocumentReaderMarkup(input, open, &end);
        // A document type with declarations was refused before.
        if (markup == XmlDocumentReaderMarkup::Declarations)
            end = -1;
        if (markup == XmlDocumentReaderMarkup::StartTag) {
            // A start tag: its quoted values take references.
            QChar quote;
            int from = open;
            for (int i = open + 1; i < input.size() && end < 0; ++i) {
                const QChar c = input[i];
                if (!quote.isNull()) {
                    if (c == quote) {
                        copy(from, i, true);
                        from = i;
                        quote = QChar();
                    }
                } else if (xmlDocumentReaderIsQuote(c)) {
                    quote = c;
                    copy(from, i + 1, false);
                    from = i + 1;
                } else if (c == QLatin1Char('>')) {
                    end = i + 1;
                }
            }
            copy(from, end < 0 ? int(input.size()) : end, false);
            if (end < 0)
                break;
            position = end;
            continue;
        }
        // Unclosed: the reader reads on to the end of the text and fails.
        copy(open, end < 0 ? int(input.size()) : end, false);
        if (end < 0)
            break;
        position = end;
    }
    return out;
}

template <class Text>
bool xmlDocumentReaderRead(const Text& text, QStringView input, QDomDocument* document, QString* error, int* line,
                           QXmlDocumentReader::PastUnicode* past)
{
    *document = QDomDocument();
    if (line)
        *line = 0;
    QXmlDocumentReader::PastUnicode unasked;
    if (!past)
        past = &unasked;
    *past = QXmlDocumentReader::PastUnicode();
    if (xmlDocumentReaderRefuses(input, error, line))
        return false;
    const QString whole = xmlDocumentReaderWhole(input, past);
    int column = 0;
    if (whole.isNull() ? document->setContent(text, error, line, &column)
                       : document->setContent(whole, error, line, &column))
        return true;
    *document = QDomDocument();
    return false;
}

} // namespace

bool QXmlDocumentReader::read(const QString& text, QDomDocument* document, QString* error, int* line,
                              PastUnicode* past)
{
    return xmlDocumentReaderRead(text, xmlDocumentReaderInput(text), document, error, line, past);
}

bool QXmlDocumentReader::read(const QByteArray& data, QDomDocument* document, QString* error, int* line,
                              PastUnicode* past)
{
    // Where references beyond U+FFFF are replaced, the reader is given the
    // characters the input source decoded, as it would have read them.
    const QString input = xmlDocumentReaderDecode(data);
    return xmlDocumentReaderRead(data, QStringView(input), document, error, line, past);
}

bool QXmlDocumentReader::read(QIODevice* device, QDomDocument* document, QString* error, int* line,
                              PastUnicode* past)
{
    if (past)
        *past = PastUnicode();
    if (!device || !device->isReadable()) {
        *document = QDomDocument();
        if (error)
            *error = QStringLiteral("the file cannot be read");
        if (line)
            *line = 0;
        return false;
    }
    return read(device->readAll(), document, error, line, past);
}

bool QXmlDocumentReader::readsBack(const QString& value, QChar* found)
{
    for (const QChar c : value) {
        if (xmlDocumentReaderEndsInput(c)) {
            if (found)
                *found = c;
            return false;
        }
    }
    return true;
}

QString QXmlDocumentReader::characterName(QChar c)
{
    return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

QString QXmlDocumentReader::readable(const QString& value)
{
    QString result = value;
    for (QChar& c : result) {
        if (xmlDocumentReaderEndsInput(c))
            c = QChar::ReplacementCharacter;
    }
    return result;
}
