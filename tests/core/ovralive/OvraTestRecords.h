#pragma once

// Records of the recording server's protocol as the tests' fake servers send
// them, and a reader for the records core sends.

#include <QByteArray>
#include <QtEndian>

#include <vector>

namespace ovratest {

// A login reply: the result at 28, the live and archive masks at 8 and 12,
// the server's name (at most 30 bytes) at 36.
inline QByteArray loginReply(qint32 result, quint32 liveMask = 0, quint32 archiveMask = 0,
                             const QByteArray& name = {})
{
    QByteArray record(68, '\0');
    const auto put32 = [&record](int offset, quint32 value) {
        for (int i = 0; i < 4; ++i)
            record[offset + i] = char((value >> (8 * i)) & 0xff);
    };
    put32(8, liveMask);
    put32(12, archiveMask);
    put32(28, quint32(result));
    record.replace(36, qMin(name.size(), 30), name.left(30));
    return record;
}

// A record as its little-endian 32-bit words.
inline std::vector<qint32> words(const QByteArray& record)
{
    std::vector<qint32> out;
    for (int i = 0; i + 4 <= record.size(); i += 4)
        out.push_back(qFromLittleEndian<qint32>(record.constData() + i));
    return out;
}

} // namespace ovratest
