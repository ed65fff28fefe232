#include "QSettingsFileBlock.h"

#include <QBuffer>
#include <QByteArray>

#include <vector>

#include <zlib.h>

namespace {

// The plain bytes are written out in pieces of this size.
constexpr size_t kSettingsFileBlockChunk = 64 * 1024;

} // namespace

QByteArray QSettingsFileBlock::pack(const QByteArray& plain)
{
    return qCompress(plain);
}

bool QSettingsFileBlock::plainSize(const QByteArray& block, quint32* size)
{
    if (block.size() < 4)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(block.constData());
    *size = (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | quint32(bytes[3]);
    return *size <= kMaxPlainSize;
}

QSettingsFileBlock::Unpacked QSettingsFileBlock::unpackTo(const QByteArray& block, QIODevice* out)
{
    quint32 expected = 0;
    if (!out || !plainSize(block, &expected))
        return Unpacked::BadBlock;
    // qCompress writes an empty input as the bare header.
    if (expected == 0 && block.size() == 4)
        return Unpacked::Whole;

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return Unpacked::BadBlock;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.constData())) + 4;
    stream.avail_in = uInt(block.size() - 4);
    std::vector<Bytef> chunk(kSettingsFileBlockChunk);
    quint64 total = 0;
    Unpacked result = Unpacked::BadBlock;
    for (;;) {
        stream.next_out = chunk.data();
        stream.avail_out = uInt(chunk.size());
        const int status = inflate(&stream, Z_NO_FLUSH);
        // Z_BUF_ERROR: the stream ends before its end mark.
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        const qint64 produced = qint64(chunk.size() - stream.avail_out);
        total += quint64(produced);
        // A stream that holds more than its header says is refused before
        // the surplus is written.
        if (total > expected)
            break;
        if (produced > 0 && out->write(reinterpret_cast<const char*>(chunk.data()), produced) != produced) {
            result = Unpacked::WriteFailed;
            break;
        }
        if (status == Z_STREAM_END) {
            if (total == expected)
                result = Unpacked::Whole;
            break;
        }
    }
    inflateEnd(&stream);
    return result;
}

bool QSettingsFileBlock::unpack(const QByteArray& block, QByteArray* plain)
{
    plain->clear();
    quint32 expected = 0;
    if (!plainSize(block, &expected))
        return false;
    QByteArray bytes;
    // Room for the checked length: the buffer never grows past it.
    bytes.reserve(int(expected));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (unpackTo(block, &buffer) != Unpacked::Whole)
        return false;
    *plain = bytes;
    return true;
}
