#include "QSettingsFileBlock.h"

#include <QByteArray>

#include <zlib.h>

QByteArray QSettingsFileBlock::pack(const QByteArray& plain)
{
    return qCompress(plain);
}

bool QSettingsFileBlock::unpack(const QByteArray& block, QByteArray* plain)
{
    plain->clear();
    if (block.size() < 4)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(block.constData());
    const quint32 expected = (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8)
                             | quint32(bytes[3]);
    if (expected > kMaxPlainSize)
        return false;
    // qCompress writes an empty input as the bare header.
    if (expected == 0 && block.size() == 4)
        return true;

    QByteArray out(int(expected), Qt::Uninitialized);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(bytes + 4);
    stream.avail_in = uInt(block.size() - 4);
    // One spare byte tells a stream that holds more than the header says.
    Bytef spare = 0;
    stream.next_out = expected ? reinterpret_cast<Bytef*>(out.data()) : &spare;
    stream.avail_out = expected ? uInt(expected) : 1;
    int status = inflate(&stream, Z_FINISH);
    if (status != Z_STREAM_END && expected && stream.avail_out == 0) {
        stream.next_out = &spare;
        stream.avail_out = 1;
        status = inflate(&stream, Z_FINISH);
    }
    const bool whole = status == Z_STREAM_END && stream.total_out == expected;
    inflateEnd(&stream);
    if (!whole)
        return false;
    *plain = out;
    return true;
}
