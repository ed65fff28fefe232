#pragma once

#include <QtGlobal>

class QByteArray;

// The compressed form in which settings files travel to and from the
// management server: a 4-byte big-endian length of the plain bytes, then a
// zlib stream (Qt's qCompress format, default level).
class QSettingsFileBlock
{
public:
    // The largest plain file accepted in either direction.
    static constexpr quint32 kMaxPlainSize = 16 * 1024 * 1024;

    static QByteArray pack(const QByteArray& plain);
    // The plain bytes of a block from the server. False, with *plain empty,
    // for a block that is cut short, corrupt, longer or shorter than its
    // header says, or whose header claims more than kMaxPlainSize; nothing
    // larger than the header's (checked) length is ever allocated.
    static bool unpack(const QByteArray& block, QByteArray* plain);
};
