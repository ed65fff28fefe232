/*
 * Implements the field codecs over a QMsgXmlStream: writers emit through stream.writer and do
 * nothing without one, while readers pull tokens from stream.reader and return false on any
 * mismatch. Scalar readers share readText, which needs the named start element, takes its text and
 * checks its end tag, leaving the reader where the next field's read continues. String lists walk
 * their items with xmlReadNextItem; bool arrays read a fixed count of scalars, then call
 * xmlReadEndElement.
 */
#include "QMsgXmlCodec.h"

#include "QMsgXmlStream.h"

#include <QByteArray>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// Joined with "/wsdl/" and a suffix in xmlWriteRootStart; readers never look at it, since they
// compare local names only.
const char kMsgXmlNamespaceBase[] = "http://www.ordexsystems.com/kov";

namespace {

// Readers compare with kTrue alone, so text such as "True", "1" or "yes" reads as false without
// failing.
const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");

bool isHexDigit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// The element's text, leaving the reader on its end tag; a child element
// is a reader error.
bool readText(QMsgXmlStream& stream, QLatin1String name, QString& text)
{
    if (!xmlReadStartElement(stream, name))
        return false;
    text = stream.reader->readElementText();
    // Returning this check rather than true turns a reader error raised inside readElementText
    // into a failed read.
    return xmlIsEndElement(stream, name);
}

} // namespace

QString xmlQualifiedName(const QMsgXmlStream& stream, const char* prefix, const char* local)
{
    if (!stream.prefixed)
        return QString::fromLatin1(local);
    return QLatin1String(prefix) + QLatin1Char(':') + QLatin1String(local);
}

void xmlWriteRootStart(QMsgXmlStream& stream, const char* prefix, const char* root)
{
    if (!stream.writer)
        return;
    stream.writer->writeStartElement(xmlQualifiedName(stream, prefix, root));
    if (!stream.prefixed)
        return;
    const QString base = QLatin1String(kMsgXmlNamespaceBase) + QLatin1String("/wsdl/");
    stream.writer->writeAttribute(QStringLiteral("xmlns:base"), base + QLatin1String("base"));
    stream.writer->writeAttribute(QStringLiteral("xmlns:common"), base + QLatin1String("common"));
    stream.writer->writeAttribute(QLatin1String("xmlns:") + QLatin1String(prefix), base + QLatin1String(prefix));
}

void xmlWriteStartElement(QMsgXmlStream& stream, const QString& name)
{
    if (stream.writer)
        stream.writer->writeStartElement(name);
}

void xmlWriteEndElement(QMsgXmlStream& stream)
{
    if (stream.writer)
        stream.writer->writeEndElement();
}

void xmlWriteTextElement(QMsgXmlStream& stream, const QString& name, const QString& value)
{
    if (!stream.writer)
        return;
    // An empty element reads back through readElementText as an empty string, so an empty value
    // survives a round trip.
    if (value.isEmpty())
        stream.writer->writeEmptyElement(name);
    else
        stream.writer->writeTextElement(name, value);
}

bool xmlReadTextElement(QMsgXmlStream& stream, QLatin1String name, QString& value)
{
    return readText(stream, name, value);
}

void xmlWriteBool(QMsgXmlStream& stream, const QString& name, bool value)
{
    if (stream.writer)
        stream.writer->writeTextElement(name, value ? kTrue : kFalse);
}

bool xmlReadBool(QMsgXmlStream& stream, QLatin1String name, bool& value)
{
    QString text;
    if (!readText(stream, name, text))
        return false;
    value = text == kTrue;
    return true;
}

void xmlWriteInt(QMsgXmlStream& stream, const QString& name, int value)
{
    if (stream.writer)
        stream.writer->writeTextElement(name, QString::number(value));
}

bool xmlReadInt(QMsgXmlStream& stream, QLatin1String name, int& value)
{
    QString text;
    if (!readText(stream, name, text))
        return false;
    value = text.toInt(); // 0 for text that is no number
    return true;
}

void xmlWriteInt64(QMsgXmlStream& stream, const QString& name, qint64 value)
{
    if (stream.writer)
        stream.writer->writeTextElement(name, QString::number(value));
}

bool xmlReadInt64(QMsgXmlStream& stream, QLatin1String name, qint64& value)
{
    QString text;
    if (!readText(stream, name, text))
        return false;
    // toLongLong gives 0 for text that is no number or that overflows, and the read still
    // succeeds.
    value = text.toLongLong();
    return true;
}

void xmlWriteByteArray(QMsgXmlStream& stream, const QString& name, const QByteArray& value)
{
    if (!stream.writer)
        return;
    if (value.isEmpty())
        stream.writer->writeEmptyElement(name);
    else
        stream.writer->writeTextElement(name, QString::fromLatin1(value.toHex()));
}

bool xmlReadByteArray(QMsgXmlStream& stream, QLatin1String name, QByteArray& value)
{
    QString text;
    if (!readText(stream, name, text))
        return false;
    // Example: text " 0aff 12 " trims to "0aff 12"; the scan stops at the space with length 4, all
    // four are hex digits, and the value becomes 0x0A 0xFF, ignoring "12".
    const QString trimmed = text.trimmed();
    int length = 0;
    while (length < trimmed.size() && !trimmed.at(length).isSpace())
        ++length;
    // An odd count such as "abc" leaves a half byte, so the read fails.
    if (length % 2 != 0)
        return false;
    // fromHex skips characters that are no hex digit instead of failing, so each one is checked
    // first.
    for (int i = 0; i < length; ++i) {
        if (!isHexDigit(trimmed.at(i)))
            return false;
    }
    // Blank or empty text gives length 0, so the value becomes an empty array and the read
    // succeeds.
    value = QByteArray::fromHex(trimmed.leftRef(length).toLatin1());
    return true;
}

void xmlWriteStringList(QMsgXmlStream& stream, const QString& name, const QString& item, const QStringList& value)
{
    if (!stream.writer)
        return;
    stream.writer->writeStartElement(name);
    // Items go through xmlWriteTextElement, so an empty string becomes an empty item element,
    // which reads back as an empty string.
    for (const QString& text : value)
        xmlWriteTextElement(stream, item, text);
    stream.writer->writeEndElement();
}

bool xmlReadStringList(QMsgXmlStream& stream, QLatin1String name, QLatin1String item, QStringList& value)
{
    if (!xmlReadStartElement(stream, name))
        return false;
    // Cleared only once the start tag matched, so a missing list leaves the caller's strings
    // untouched; a failure further on leaves the items read until then.
    value.clear();
    for (;;) {
        switch (xmlReadNextItem(stream, name, item)) {
        case QMsgXmlNext::End:
            return true;
        case QMsgXmlNext::Error:
            return false;
        case QMsgXmlNext::Item:
            break;
        }
        QString text = stream.reader->readElementText();
        if (!xmlIsEndElement(stream, item))
            return false;
        value.append(text);
    }
}

void xmlWriteBoolArray(QMsgXmlStream& stream, const QString& name, const QString& item, const bool* values, int count)
{
    if (!stream.writer)
        return;
    stream.writer->writeStartElement(name);
    for (int i = 0; i < count; ++i)
        stream.writer->writeTextElement(item, values[i] ? kTrue : kFalse);
    stream.writer->writeEndElement();
}

bool xmlReadBoolArray(QMsgXmlStream& stream, QLatin1String name, QLatin1String item, bool* values, int count)
{
    if (!xmlReadStartElement(stream, name))
        return false;
    // Exactly count items are read in order: a missing item fails the next xmlReadBool, and an
    // extra one puts a start tag where xmlReadEndElement needs the end tag.
    for (int i = 0; i < count; ++i) {
        if (!xmlReadBool(stream, item, values[i]))
            return false;
    }
    return xmlReadEndElement(stream, name);
}

bool xmlReadStartElement(QMsgXmlStream& stream, QLatin1String name)
{
    QXmlStreamReader* reader = stream.reader;
    // readNextStartElement also returns false on reaching the enclosing end tag, so a missing
    // field fails here instead of reading past its container.
    if (!reader || !reader->readNextStartElement())
        return false;
    return !reader->hasError() && reader->name() == name;
}

bool xmlReadEndElement(QMsgXmlStream& stream, QLatin1String name)
{
    if (!stream.reader)
        return false;
    stream.reader->readNext();
    return xmlIsEndElement(stream, name);
}

bool xmlIsEndElement(QMsgXmlStream& stream, QLatin1String name)
{
    QXmlStreamReader* reader = stream.reader;
    return reader && !reader->hasError() && reader->isEndElement() && reader->name() == name;
}

QMsgXmlNext xmlReadNextItem(QMsgXmlStream& stream, QLatin1String list, QLatin1String item)
{
    QXmlStreamReader* reader = stream.reader;
    if (!reader)
        return QMsgXmlNext::Error;
    for (;;) {
        switch (reader->readNext()) {
        case QXmlStreamReader::StartElement:
            return reader->name() == item ? QMsgXmlNext::Item : QMsgXmlNext::Error;
        case QXmlStreamReader::EndElement:
            return reader->name() == list ? QMsgXmlNext::End : QMsgXmlNext::Error;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            continue;
        // Reached on Invalid after a reader error, and on EndDocument, DTD or entity references.
        default:
            return QMsgXmlNext::Error;
        }
    }
}
