#pragma once

#include "QMsgXmlPrefix.h"

#include <QLatin1String>
#include <QString>

class QByteArray;
class QStringList;
struct QMsgXmlStream;

// The XML field codecs shared by every message family.
//
// Writers take element names as they are to be written (qualified with the
// family's prefix when the stream asks for it, see xmlQualifiedName); they do
// nothing without a writer and add no whitespace of their own.
// Readers compare local names only and fail on a reader error; element order
// is strict. Each reader leaves the stream on the end tag of what it read.

// The address in front of "/wsdl/base", "/wsdl/common" and "/wsdl/<prefix>"
// in the namespace declarations of every family.
extern const char kMsgXmlNamespaceBase[];


// `local`, or "<prefix>:<local>" when the stream writes prefixed names.
QString xmlQualifiedName(const QMsgXmlStream& stream, const char* prefix, const char* local);

// Starts a record's root element; when prefixed it carries the declarations
// "xmlns:base", "xmlns:common" and "xmlns:<prefix>", in this order.
void xmlWriteRootStart(QMsgXmlStream& stream, const char* prefix, const char* root);
void xmlWriteStartElement(QMsgXmlStream& stream, const QString& name);
void xmlWriteEndElement(QMsgXmlStream& stream);

// A text element; an empty string gives an empty element.
void xmlWriteTextElement(QMsgXmlStream& stream, const QString& name, const QString& value);
bool xmlReadTextElement(QMsgXmlStream& stream, QLatin1String name, QString& value);

// "true" or "false"; reading gives true only for exactly "true".
void xmlWriteBool(QMsgXmlStream& stream, const QString& name, bool value);
bool xmlReadBool(QMsgXmlStream& stream, QLatin1String name, bool& value);

// Decimal text; text that is no number reads as 0 without failing.
void xmlWriteInt(QMsgXmlStream& stream, const QString& name, int value);
bool xmlReadInt(QMsgXmlStream& stream, QLatin1String name, int& value);
void xmlWriteInt64(QMsgXmlStream& stream, const QString& name, qint64 value);
bool xmlReadInt64(QMsgXmlStream& stream, QLatin1String name, qint64& value);

// Lower-case hexadecimal text, two digits per byte. Reading decodes the first
// white-space-delimited word and fails on anything that is not whole hex
// pairs; an empty element reads as an empty array.
void xmlWriteByteArray(QMsgXmlStream& stream, const QString& name, const QByteArray& value);
bool xmlReadByteArray(QMsgXmlStream& stream, QLatin1String name, QByteArray& value);

// The list element holding one text element per string under `item`.
// Reading empties the list, appends each item and needs the list's end tag
// after the last one; any other element fails.
void xmlWriteStringList(QMsgXmlStream& stream, const QString& name, const QString& item, const QStringList& value);
bool xmlReadStringList(QMsgXmlStream& stream, QLatin1String name, QLatin1String item, QStringList& value);

// The list element holding exactly `count` elements `item`, each "true" or
// "false", followed directly by its end tag.
void xmlWriteBoolArray(QMsgXmlStream& stream, const QString& name, const QString& item, const bool* values, int count);
bool xmlReadBoolArray(QMsgXmlStream& stream, QLatin1String name, QLatin1String item, bool* values, int count);

// The next start element inside the current one (other tokens skipped) must
// be `name`, and the reader must report no error.
bool xmlReadStartElement(QMsgXmlStream& stream, QLatin1String name);
// The very next token must be the end tag of `name`.
bool xmlReadEndElement(QMsgXmlStream& stream, QLatin1String name);
// The current token must be the end tag of `name`.
bool xmlIsEndElement(QMsgXmlStream& stream, QLatin1String name);

// Inside a list element: moves to the next "item" start element (Item) or to
// the list's end tag (End); anything else is an Error.
enum class QMsgXmlNext { Item, End, Error };
QMsgXmlNext xmlReadNextItem(QMsgXmlStream& stream, QLatin1String list, QLatin1String item);
