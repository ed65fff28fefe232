#pragma once

#include <QtGlobal>

class QByteArray;
class QString;
class QStringList;
struct QMsgBinStream;

// The binary field codecs shared by every message family. All numbers are
// little-endian. Each writer first checks the room between cursor and end and
// returns false without writing when the field does not fit; each reader
// first checks that the bytes are there and returns false without reading
// when they are not. Counts in the data are trusted only as far as the bytes
// present: nothing is allocated for bytes that are not in the buffer.

// int fields and counts: 4 bytes.
bool binWriteUInt32(QMsgBinStream& stream, quint32 value);
bool binReadUInt32(QMsgBinStream& stream, quint32& value);

// 8 bytes, low 32 bits first.
bool binWriteInt64(QMsgBinStream& stream, qint64 value);
bool binReadInt64(QMsgBinStream& stream, qint64& value);

// 1 byte, 0 or 1; any non-zero byte reads as true.
bool binWriteBool(QMsgBinStream& stream, bool value);
bool binReadBool(QMsgBinStream& stream, bool& value);

// Count n of UTF-16 code units, then the n units; 4 + 2n bytes.
bool binWriteString(QMsgBinStream& stream, const QString& value);
bool binReadString(QMsgBinStream& stream, QString& value);
int binSizeString(const QString& value);

// Count, then each string. Reading empties the list, then appends every
// string read whole and stops with false at the first one that is not.
bool binWriteStringList(QMsgBinStream& stream, const QStringList& value);
bool binReadStringList(QMsgBinStream& stream, QStringList& value);
int binSizeStringList(const QStringList& value);

// `size` raw bytes (the fixed arrays of booleans).
bool binWriteBytes(QMsgBinStream& stream, const void* data, int size);

// A 32-bit length, then the bytes.
bool binWriteByteArray(QMsgBinStream& stream, const QByteArray& value);
bool binReadByteArray(QMsgBinStream& stream, QByteArray& value);
int binSizeByteArray(const QByteArray& value);
