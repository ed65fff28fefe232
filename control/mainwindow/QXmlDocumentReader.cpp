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
        const QStringView rest = text.mid(open);
        int end = -1;
        if (rest.startsWith(QLatin1String("<!--"))) {
            end = xmlDocumentReaderAfter(text, open + 4, QLatin1String("-->"));
        } else if (rest.startsWith(QLatin1String("<![CDATA["))) {
            end = xmlDocumentReaderAfter(text, open + 9, QLatin1String("]]>"));
        } else if (rest.startsWith(QLatin1String("<!"))) {
            // The document type, or something the reader refuses anyway.
            bool bracket = false;
            end = xmlDocumentReaderAfterQuoted(text, open + 2, QLatin1String(">"), &bracket);
            if (bracket)
                return XmlDocumentReaderPass::Declarations;
        } else if (rest.startsWith(QLatin1String("<?"))) {
            // Only the XML declaration has quoted values; the reader refuses
            // "xml" as the target of any other instruction.
            if (rest.startsWith(QLatin1String("<?xml")) && rest.size() > 5 && xmlDocumentReaderIsSpace(rest[5]))
                end = xmlDocumentReaderAfterQuoted(text, open + 5, QLatin1String("?>"), nullptr);
            else
                end = xmlDocumentReaderAfter(text, open + 2, QLatin1String("?>"));
        } else if (rest.startsWith(QLatin1String("</"))) {
            end = xmlDocumentReaderAfter(text, open + 2, QLatin1String(">"));
            depth = qMax(0, depth - 1);
        } else {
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

template <class Text>
bool xmlDocumentReaderRead(const Text& text, QStringView input, QDomDocument* document, QString* error, int* line)
{
    *document = QDomDocument();
    if (line)
        *line = 0;
    if (xmlDocumentReaderRefuses(input, error, line))
        return false;
    int column = 0;
    if (document->setContent(text, error, line, &column))
        return true;
    *document = QDomDocument();
    return false;
}

} // namespace

bool QXmlDocumentReader::read(const QString& text, QDomDocument* document, QString* error, int* line)
{
    return xmlDocumentReaderRead(text, xmlDocumentReaderInput(text), document, error, line);
}

bool QXmlDocumentReader::read(const QByteArray& data, QDomDocument* document, QString* error, int* line)
{
    const QString input = xmlDocumentReaderDecode(data);
    return xmlDocumentReaderRead(data, QStringView(input), document, error, line);
}

bool QXmlDocumentReader::read(QIODevice* device, QDomDocument* document, QString* error, int* line)
{
    if (!device || !device->isReadable()) {
        *document = QDomDocument();
        if (error)
            *error = QStringLiteral("the file cannot be read");
        if (line)
            *line = 0;
        return false;
    }
    return read(device->readAll(), document, error, line);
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
