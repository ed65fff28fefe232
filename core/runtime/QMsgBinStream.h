#pragma once

#include <QtGlobal>

class QByteArray;

// The byte area that the binary record forms are written into and read from.
// Writers put bytes at the cursor and advance it; readers take bytes at the
// cursor and advance it. Nothing ever touches a byte at or past `end`.
struct QMsgBinStream
{
    qint32 reserved = 0; // always 0
    uchar* begin = nullptr;
    uchar* cursor = nullptr;
    uchar* end = nullptr;

    QMsgBinStream() = default;
    QMsgBinStream(uchar* data, qsizetype size) : begin(data), cursor(data), end(data ? data + size : data) {}

    // Reads only: the readers never write, so the constness is only set aside.
    static QMsgBinStream forReading(const QByteArray& data);
    // Writes into the bytes of `data` (detaching it), from its start.
    static QMsgBinStream forWriting(QByteArray& data);

    // Bytes left between cursor and end (0 for a stream without a buffer).
    qsizetype remaining() const { return cursor && end > cursor ? end - cursor : 0; }
    // Bytes written or read so far.
    qsizetype consumed() const { return cursor && begin ? cursor - begin : 0; }
};
