/*
 * Encodes and decodes the binary fields of message records on a QMsgBinStream, moving the cursor
 * forward by exactly the bytes each field takes. Every operation checks the bytes left through
 * hasRoom before it touches the buffer. Strings and byte arrays are a 32-bit count followed by
 * their content, and string lists write their own count and then each string. The size functions
 * give the byte counts the writers produce, so a caller can size a buffer before it writes.
 */
#include "QMsgBinCodec.h"

#include "QMsgBinFrameOffer.h"
#include "QMsgBinStream.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace {

// Compares in 64 bits, so a request such as 4 + 2n for a large n cannot wrap around before the
// comparison.
bool hasRoom(const QMsgBinStream& stream, quint64 bytes)
{
    return quint64(stream.remaining()) >= bytes;
}

} // namespace

bool binWriteUInt32(QMsgBinStream& stream, quint32 value)
{
    if (!hasRoom(stream, 4))
        return false;
    qToLittleEndian(value, stream.cursor);
    stream.cursor += 4;
    return true;
}

bool binReadUInt32(QMsgBinStream& stream, quint32& value)
{
    if (!hasRoom(stream, 4))
        return false;
    value = qFromLittleEndian<quint32>(stream.cursor);
    stream.cursor += 4;
    return true;
}

bool binWriteInt64(QMsgBinStream& stream, qint64 value)
{
    if (!hasRoom(stream, 8))
        return false;
    qToLittleEndian(value, stream.cursor);
    stream.cursor += 8;
    return true;
}

bool binReadInt64(QMsgBinStream& stream, qint64& value)
{
    if (!hasRoom(stream, 8))
        return false;
    value = qFromLittleEndian<qint64>(stream.cursor);
    stream.cursor += 8;
    return true;
}

bool binWriteBool(QMsgBinStream& stream, bool value)
{
    if (!hasRoom(stream, 1))
        return false;
    *stream.cursor++ = value ? 1 : 0;
    return true;
}

bool binReadBool(QMsgBinStream& stream, bool& value)
{
    if (!hasRoom(stream, 1))
        return false;
    value = *stream.cursor++ != 0;
    return true;
}

bool binWriteString(QMsgBinStream& stream, const QString& value)
{
    // The count is of UTF-16 code units, not characters: a 5-unit string takes 4 + 2 * 5 = 14
    // bytes.
    const quint32 units = quint32(value.size());
    if (!hasRoom(stream, 4 + 2 * quint64(units)))
        return false;
    qToLittleEndian(units, stream.cursor);
    stream.cursor += 4;
    // One call converts every unit to little-endian, reading straight from the string's UTF-16
    // data.
    qToLittleEndian<quint16>(value.utf16(), units, stream.cursor);
    stream.cursor += 2 * qsizetype(units);
    return true;
}

bool binReadString(QMsgBinStream& stream, QString& value)
{
    quint32 units = 0;
    if (!binReadUInt32(stream, units))
        return false;
    // The text must be present before the string is sized for it.
    if (units > quint32(std::numeric_limits<int>::max()) || !hasRoom(stream, 2 * quint64(units)))
        return false;
    // A count of 1,000,000 with 10 bytes left has already failed above, so this resize never
    // allocates for text that is not there; the cursor stays past the count.
    value.resize(int(units));
    qFromLittleEndian<quint16>(stream.cursor, units, value.data());
    stream.cursor += 2 * qsizetype(units);
    return true;
}

int binSizeString(const QString& value)
{
    return 4 + 2 * value.size();
}

bool binWriteStringList(QMsgBinStream& stream, const QStringList& value)
{
    // On a false return, the strings written before the failing one stay in the buffer and the
    // cursor stays past them.
    if (!binWriteUInt32(stream, quint32(value.size())))
        return false;
    for (const QString& item : value) {
        if (!binWriteString(stream, item))
            return false;
    }
    return true;
}

bool binReadStringList(QMsgBinStream& stream, QStringList& value)
{
    value.clear();
    quint32 count = 0;
    if (!binReadUInt32(stream, count))
        return false;
    // Every string takes at least its 4-byte count: reserve no more than
    // the bytes left can hold.
    value.reserve(int(qMin<quint64>(count, quint64(stream.remaining()) / 4)));
    for (quint32 i = 0; i < count; ++i) {
        QString item;
        if (!binReadString(stream, item))
            return false;
        value.append(item);
    }
    return true;
}

int binSizeStringList(const QStringList& value)
{
    // Four bytes for the count plus 4 + 2n for each string, so an empty list takes 4 bytes.
    int size = 4;
    for (const QString& item : value)
        size += binSizeString(item);
    return size;
}

bool binWriteBytes(QMsgBinStream& stream, const void* data, int size)
{
    if (size < 0 || !hasRoom(stream, quint64(size)))
        return false;
    // A zero size skips memcpy, so `data` is never read when there is nothing to copy.
    if (size > 0)
        std::memcpy(stream.cursor, data, size_t(size));
    stream.cursor += size;
    return true;
}

bool binWriteByteArray(QMsgBinStream& stream, const QByteArray& value)
{
    // The whole field is checked first, so the length is never written without room for its bytes,
    // and the binWriteUInt32 below cannot fail.
    if (!hasRoom(stream, 4 + quint64(value.size())))
        return false;
    binWriteUInt32(stream, quint32(value.size()));
    return binWriteBytes(stream, value.constData(), value.size());
}

bool binReadByteArray(QMsgBinStream& stream, QByteArray& value)
{
    quint32 size = 0;
    if (!binReadUInt32(stream, size))
        return false;
    // Lengths above the int range are refused because the copy below takes an int size.
    if (size > quint32(std::numeric_limits<int>::max()) || !hasRoom(stream, size))
        return false;
    // A large field that ends a frame on offer takes the frame's buffer.
    if (!QMsgBinFrameOffer::take(stream.cursor, qint64(size), &value))
        value = QByteArray(reinterpret_cast<const char*>(stream.cursor), int(size));
    stream.cursor += size;
    return true;
}

int binSizeByteArray(const QByteArray& value)
{
    return 4 + value.size();
}
