#pragma once

#include <QtGlobal>

class QByteArray;
class QIODevice;

// The compressed form in which settings files travel to and from the
// management server: a 4-byte big-endian length of the plain bytes, then a
// zlib stream (Qt's qCompress format, default level).
class QSettingsFileBlock
{
public:
    // The largest plain file accepted in either direction.
    static constexpr quint32 kMaxPlainSize = 16 * 1024 * 1024;

    enum class Unpacked { Whole, BadBlock, WriteFailed };

    static QByteArray pack(const QByteArray& plain);
    // The plain bytes of a block from the server. False, with *plain empty,
    // for a block that is cut short, corrupt, longer or shorter than its
    // header says, or whose header claims more than kMaxPlainSize; nothing
    // larger than the header's (checked) length is ever allocated.
    static bool unpack(const QByteArray& block, QByteArray* plain);
    // The same, written to `out` a piece at a time as it is unpacked, so
    // that the plain file is never held whole. BadBlock for any block
    // unpack refuses, WriteFailed when `out` took less than it was given; in
    // both cases part of the bytes may have been written already, so `out`
    // must be one that can be dropped (a QSaveFile not committed).
    static Unpacked unpackTo(const QByteArray& block, QIODevice* out);

private:
    // The header's length of the plain bytes; false for a block too short
    // to hold it or a length over kMaxPlainSize.
    static bool plainSize(const QByteArray& block, quint32* size);
};
