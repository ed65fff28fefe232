/*
 * Maps each field type to a codec with one fixed set of static functions. A record is encoded by
 * folding over the tuple from R::msgFields() and calling the codec of each field's Type on the
 * member it points to. The scalar, string, byte array and string list codecs forward to the binary
 * and XML helper functions, while the codecs for nested records, lists of records and boolean
 * arrays are built from other codecs. The msgRecord functions at the end are what QMsg calls: the
 * binary form is the bare fields, and the XML form wraps the fields in the record's root element.
 */
#pragma once

#include "QMsgBinCodec.h"
#include "QMsgBinStream.h"
#include "QMsgRecord.h"
#include "QMsgXmlCodec.h"
#include "QMsgXmlStream.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <tuple>

// The codec of one field type: its binary size, its least binary size, its
// binary writer and reader, and its XML writer and reader under an element
// name. A type without a codec is not a field type and does not compile.
//
// binSize(v)                     bytes that binWrite produces for v
// minBinSize()                   bytes the smallest value takes
// binWrite(stream, v)            false when the room is too small
// binRead(stream, v)             false when the bytes run out
// xmlWrite(stream, prefix, element, v)
// xmlRead(stream, element, v)    false on a missing, misnamed or broken element
template <class T, class Enable = void>
struct QMsgFieldCodec;

template <>
struct QMsgFieldCodec<int>
{
    static constexpr int minBinSize() { return 4; }
    static int binSize(const int&) { return 4; }
    // Negative values pass through the unsigned cast as two's complement: -1 is written as FF FF
    // FF FF and reads back as -1.
    static bool binWrite(QMsgBinStream& stream, const int& value) { return binWriteUInt32(stream, quint32(value)); }
    static bool binRead(QMsgBinStream& stream, int& value)
    {
        quint32 word = 0;
        if (!binReadUInt32(stream, word))
            return false;
        value = int(word);
        return true;
    }
    static void xmlWrite(QMsgXmlStream& stream, const char* prefix, const char* element, const int& value)
    {
        // Written names carry the stream's prefix through xmlQualifiedName, while xmlRead matches
        // the bare element name; every codec here does the same.
        xmlWriteInt(stream, xmlQualifiedName(stream, prefix, element), value);
    }
    static bool xmlRead(QMsgXmlStream& stream, const char* element, int& value)
    {
        return xmlReadInt(stream, QLatin1String(element), value);
    }
};

template <>
struct QMsgFieldCodec<qint64>
{
    static constexpr int minBinSize() { return 8; }
    static int binSize(const qint64&) { return 8; }
    static bool binWrite(QMsgBinStream& stream, const qint64& value) { return binWriteInt64(stream, value); }
    static bool binRead(QMsgBinStream& stream, qint64& value) { return binReadInt64(stream, value); }
    static void xmlWrite(QMsgXmlStream& stream, const char* prefix, const char* element, const qint64& value)
    {
        xmlWriteInt64(stream, xmlQualifiedName(stream, prefix, element), value);
    }
    static bool xmlRead(QMsgXmlStream& stream, const char* element, qint64& value)
    {
        return xmlReadInt64(stream, QLatin1String(element), value);
    }
};

template <>
struct QMsgFieldCodec<bool>
{
    static constexpr int minBinSize() { return 1; }
    static int binSize(const bool&) { return 1; }
    static bool binWrite(QMsgBinStream& stream, const bool& value) { return binWriteBool(stream, value); }
    static bool binRead(QMsgBinStream& stream, bool& value) { return binReadBool(stream, value); }
    static void xmlWrite(QMsgXmlStream& stream, const char* prefix, const char* element, const bool& value)
    {
        xmlWriteBool(stream, xmlQualifiedName(stream, prefix, element), value);
    }
    static bool xmlRead(QMsgXmlStream& stream, const char* element, bool& value)
    {
        return xmlReadBool(stream, QLatin1String(element), value);
    }
};

template <>
struct QMsgFieldCodec<QString>
{
    static constexpr int minBinSize() { return 4; }
    static int binSize(const QString& value) { return binSizeString(value); }
    static bool binWrite(QMsgBinStream& stream, const QString& value) { return binWriteString(stream, value); }
    static bool binRead(QMsgBinStream& stream, QString& value) { return binReadString(stream, value); }
    static void xmlWrite(QMsgXmlStream& stream, const char* prefix, const char* element, const QString& value)
    {
        xmlWriteTextElement(stream, xmlQualifiedName(stream, prefix, element), value);
    }
    static bool xmlRead(QMsgXmlStream& stream, const char* element, QString& value)
    {
        return xmlReadTextElement(stream, QLatin1String(element), value);
    }
};

template <>
struct QMsgFieldCodec<QByteArray>
{
    static constexpr int minBinSize() { return 4; }
    static int binSize(const QByteArray& value) { return binSizeByteArray(value); }
    static bool binWrite(QMsgBinStream& stream, const QByteArray& value) { return binWriteByteArray(stream, value); }
    static bool binRead(QMsgBinStream& stream, QByteArray& value) { return binReadByteArray(stream, value); }
    static void xmlWrite(QMsgXmlStream& stream, const char* prefix, const char* element, const QByteArray& value)
    {
        xmlWriteByteArray(stream, xmlQualifiedName(stream, prefix, element), value);
    }
    static bool xmlRead(QMsgXmlStream& stream, const char* element, QByteArray& value)
    {
        return xmlReadByteArray(stream, QLatin1String(element), value);
    }
};

template <>
struct QMsgFieldCodec<QStringList>
{
    static constexpr int minBinSize() { return 4; }
    static int binSize(const QStringList& value) { return binSizeStringList(value); }
    static bool binWrite(QMsgBinStream& stream, const QStringList& value) { return binWriteStringList(stream, value); }
    static bool binRead(QMsgBinStream& stream, QStringList& value) { return binReadStringList(stream, value); }
    static void xmlWrite(QMsgXmlStream& stream, const char* prefix, const char* element, const QStringList& value)
    {
        // The list element and each of its "item" children are qualified with the same prefix.
        xmlWriteStringList(stream, xmlQualifiedName(stream, prefix, element), xmlQualifiedName(stream, prefix, "item"),
                           value);
    }
    static bool xmlRead(QMsgXmlStream& stream, const char* element, QStringList& value)
    {
        return xmlReadStringList(stream, QLatin1String(element), QLatin1String("item"), value);
    }
};

// A fixed array of N booleans: N bytes without a count; N "item" elements.
template <std::size_t N>
struct QMsgFieldCodec<std::array<bool, N>>
{
    using Array = std::array<bool, N>;
    // No count precedes the array, so its length comes only from N, and the writer and the reader
    // must agree on it.
    static constexpr int minBinSize() { return int(N); }
    static int binSize(const Array&) { return int(N); }
    static bool binWrite(QMsgBinStream& stream, const Array& value)
    {
        static_assert(sizeof(bool) == 1, "the array is written byte for byte");
        // The bools are written as the bytes they occupy in memory, while reading goes through
        // binReadBool, so any non-zero byte reads back as true.
        return binWriteBytes(stream, value.data(), int(N));
    }
    static bool binRead(QMsgBinStream& stream, Array& value)
    {
        // A short buffer stops the read part way: the flags before the failure are set and the
        // rest keep their old values.
        for (bool& flag : value) {
            if (!binReadBool(stream, flag))
                return false;
        }
        return true;
    }
    static void xmlWrite(QMsgXmlStream& stream, const char* prefix, const char* element, const Array& value)
    {
        xmlWriteBoolArray(stream, xmlQualifiedName(stream, prefix, element), xmlQualifiedName(stream, prefix, "item"),
                          value.data(), int(N));
    }
    static bool xmlRead(QMsgXmlStream& stream, const char* element, Array& value)
    {
        return xmlReadBoolArray(stream, QLatin1String(element), QLatin1String("item"), value.data(), int(N));
    }
};

// A nested record: its fields in order; in XML an element named by the
// field holding the fields as children, closed directly after the last one.
template <class R>
struct QMsgFieldCodec<R, std::enable_if_t<isMsgRecord<R>>>
{
    // Each field descriptor supplies Type, a member pointer `member` and an XML name `element`;
    // CodecOf picks the codec from Type.
    template <class F>
    using CodecOf = QMsgFieldCodec<typename F::Type>;

    static constexpr int minBinSize()
    {
        // Sums the least sizes at compile time: a record of an int, a bool and a QString gives 4 +
        // 1 + 4 = 9, and a record without fields gives 0.
        return std::apply([](auto... field) { return (0 + ... + CodecOf<decltype(field)>::minBinSize()); },
                          R::msgFields());
    }
    static int binSize(const R& record)
    {
        // Adds the actual size of each member: the record above holding a 3-unit string gives 4 +
        // 1 + (4 + 2 * 3) = 15.
        return std::apply(
            [&record](auto... field) { return (0 + ... + CodecOf<decltype(field)>::binSize(record.*field.member)); },
            R::msgFields());
    }
    static bool binWrite(QMsgBinStream& stream, const R& record)
    {
        // The && fold stops at the first field that does not fit, and the fields before it stay
        // written.
        return std::apply(
            [&](auto... field) { return (true && ... && CodecOf<decltype(field)>::binWrite(stream, record.*field.member)); },
            R::msgFields());
    }
    static bool binRead(QMsgBinStream& stream, R& record)
    {
        // Reads the fields in declaration order and stops at the first failure; the members read
        // before it keep their new values.
        return std::apply(
            [&](auto... field) { return (true && ... && CodecOf<decltype(field)>::binRead(stream, record.*field.member)); },
            R::msgFields());
    }
    static void xmlWriteFields(QMsgXmlStream& stream, const char* prefix, const R& record)
    {
        // The comma fold writes every field in declaration order; XML writing has no failure to
        // report.
        std::apply(
            [&](auto... field) {
                (CodecOf<decltype(field)>::xmlWrite(stream, prefix, field.element, record.*field.member), ...);
            },
            R::msgFields());
    }
    // The fields and then, as the very next token, the end tag of `element`.
    static bool xmlReadFields(QMsgXmlStream& stream, const char* element, R& record)
    {
        const bool fields = std::apply(
            [&](auto... field) {
                // Each field must come next, in declaration order, under its own element name; a
                // missing or reordered field fails.
                return (true && ... && CodecOf<decltype(field)>::xmlRead(stream, field.element, record.*field.member));
            },
            R::msgFields());
        // Requiring the end tag right after the last field rejects any extra child element.
        return fields && xmlReadEndElement(stream, QLatin1String(element));
    }
    static void xmlWrite(QMsgXmlStream& stream, const char* prefix, const char* element, const R& record)
    {
        xmlWriteStartElement(stream, xmlQualifiedName(stream, prefix, element));
        xmlWriteFields(stream, prefix, record);
        xmlWriteEndElement(stream);
    }
    static bool xmlRead(QMsgXmlStream& stream, const char* element, R& record)
    {
        return xmlReadStartElement(stream, QLatin1String(element)) && xmlReadFields(stream, element, record);
    }
};

// A list of records: a count and the records; in XML one "item" per record.
template <class R>
struct QMsgFieldCodec<QList<R>, std::enable_if_t<isMsgRecord<R>>>
{
    using Item = QMsgFieldCodec<R>;

    // An empty list is only its 4-byte count.
    static constexpr int minBinSize() { return 4; }
    static int binSize(const QList<R>& list)
    {
        int size = 4;
        for (const R& item : list)
            size += Item::binSize(item);
        return size;
    }
    static bool binWrite(QMsgBinStream& stream, const QList<R>& list)
    {
        // The count is written first, so a record that then does not fit leaves the count and the
        // earlier records written.
        if (!binWriteUInt32(stream, quint32(list.size())))
            return false;
        for (const R& item : list) {
            if (!Item::binWrite(stream, item))
                return false;
        }
        return true;
    }
    // Appends each record as soon as it has been read whole. Nothing is
    // reserved beyond what the bytes left can hold, and a record type
    // without fields may not claim more entries than bytes are left.
    static bool binRead(QMsgBinStream& stream, QList<R>& list)
    {
        list.clear();
        quint32 count = 0;
        if (!binReadUInt32(stream, count))
            return false;
        constexpr int least = Item::minBinSize();
        // Example: 100 bytes left and records of at least 9 bytes give fits = 11, so a count of
        // 1,000,000 reserves 11 entries. A least size of 0 divides by 1 instead.
        const quint64 fits = quint64(stream.remaining()) / quint64(least > 0 ? least : 1);
        // A record of zero bytes consumes nothing, so its count is capped by the bytes left rather
        // than trusted.
        if (least == 0 && count > fits)
            return false;
        list.reserve(int(qMin<quint64>(count, fits)));
        for (quint32 i = 0; i < count; ++i) {
            // A record that fails part way is dropped, so only whole records reach the list.
            R item{};
            if (!Item::binRead(stream, item))
                return false;
            list.append(std::move(item));
        }
        return true;
    }
    static void xmlWrite(QMsgXmlStream& stream, const char* prefix, const char* element, const QList<R>& list)
    {
        // Each entry goes through the record codec as an "item" element, prefixed, holding the
        // record's fields as children.
        xmlWriteStartElement(stream, xmlQualifiedName(stream, prefix, element));
        for (const R& item : list)
            Item::xmlWrite(stream, prefix, "item", item);
        xmlWriteEndElement(stream);
    }
    static bool xmlRead(QMsgXmlStream& stream, const char* element, QList<R>& list)
    {
        const QLatin1String name(element);
        // The list is cleared only after its start element is found, so a missing element leaves
        // the old contents.
        if (!xmlReadStartElement(stream, name))
            return false;
        list.clear();
        for (;;) {
            // Item is followed directly by the fields, with no start tag read, so Item leaves the
            // reader just after an item's start tag. End means the list's end tag was reached.
            switch (xmlReadNextItem(stream, name, QLatin1String("item"))) {
            case QMsgXmlNext::End:
                return true;
            case QMsgXmlNext::Error:
                return false;
            case QMsgXmlNext::Item:
                break;
            }
            R item{};
            // Reads the record's fields and then requires the "item" end tag.
            if (!Item::xmlReadFields(stream, "item", item))
                return false;
            list.append(std::move(item));
        }
    }
};

// The forms of a whole record: a message's body, a command's request or
// response. The binary form is the record's fields; the XML form is the root
// element named after the record, in the record's family.
template <class R>
int msgRecordBinarySize(const R& record)
{
    // A message's binary size is the sum of its fields, with no framing of its own.
    return QMsgFieldCodec<R>::binSize(record);
}

template <class R>
bool msgRecordWriteBinary(QMsgBinStream& stream, const R& record)
{
    return QMsgFieldCodec<R>::binWrite(stream, record);
}

template <class R>
bool msgRecordReadBinary(QMsgBinStream& stream, R& record)
{
    return QMsgFieldCodec<R>::binRead(stream, record);
}

template <class R>
void msgRecordWriteXml(QMsgXmlStream& stream, const R& record)
{
    // The root uses the record's own prefix and name through xmlWriteRootStart rather than a plain
    // start element.
    xmlWriteRootStart(stream, R::msgXmlPrefix(), R::msgXmlName());
    QMsgFieldCodec<R>::xmlWriteFields(stream, R::msgXmlPrefix(), record);
    xmlWriteEndElement(stream);
}

template <class R>
bool msgRecordReadXml(QMsgXmlStream& stream, R& record)
{
    // Reads the root like a nested record: the start element by its bare name, the fields, then
    // the end tag with nothing after the last field.
    return QMsgFieldCodec<R>::xmlRead(stream, R::msgXmlName(), record);
}
