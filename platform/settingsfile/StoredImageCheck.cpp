/*
 * Checks a stored PNG by walking its chunks, without decoding pixels. StoredImageCheckChunks holds
 * a cursor into the bytes: refusal has it match the signature, read the header chunk (checked by
 * storedImageCheckHeader) and then step through later chunks until an end chunk follows image
 * data. Every read is bounds-checked first, so a short or lying length gives a refusal and never a
 * read past the buffer.
 */
#include "StoredImageCheck.h"

#include <QtEndian>

#include <cstring>

namespace {

const char StoredImageCheckSignature[] = "\x89PNG\r\n\x1a\n";
// The literal also carries a terminating null, so the size is kept apart and only these eight
// bytes are compared.
constexpr int StoredImageCheckSignatureSize = 8;
// The PNG header's data: width and height as 4-byte words, then depth, colour type, compression,
// filter and interlace bytes.
constexpr qint64 StoredImageCheckHeaderSize = 13;
// Two 4-byte pixel-per-unit words and a unit byte.
constexpr qint64 StoredImageCheckPixelSizeSize = 9;

// The colour types of Qt's writer for 32-bit pictures without and with alpha.
constexpr quint8 StoredImageCheckRgb = 2;
constexpr quint8 StoredImageCheckRgba = 6;

quint32 storedImageCheckWord(const uchar* at)
{
    return qFromBigEndian<quint32>(at);
}

// One chunk: its length, four letters of type, its data and a CRC, which the
// reader checks itself.
struct StoredImageCheckChunk
{
    QByteArray type;
    qint64 length = 0;
    const uchar* data = nullptr;
};

class StoredImageCheckChunks
{
public:
    StoredImageCheckChunks(const QByteArray& bytes, qint64 from)
        : m_data(reinterpret_cast<const uchar*>(bytes.constData()))
        , m_size(bytes.size())
        , m_at(from)
    {
    }

    bool signature()
    {
        if (m_size - m_at < StoredImageCheckSignatureSize
            || memcmp(m_data + m_at, StoredImageCheckSignature, StoredImageCheckSignatureSize) != 0)
            return false;
        m_at += StoredImageCheckSignatureSize;
        return true;
    }

    // Needs 8 bytes for length and type; data is pointed at before the length is checked, but is
    // only used after a true return.
    bool next(StoredImageCheckChunk* chunk)
    {
        if (m_size - m_at < 8)
            return false;
        chunk->length = storedImageCheckWord(m_data + m_at);
        chunk->type = QByteArray(reinterpret_cast<const char*>(m_data + m_at + 4), 4);
        chunk->data = m_data + m_at + 8;
        // The chunk's data plus its 4-byte CRC must fit in what follows the 8 read bytes; with 20
        // bytes left and length 13, 13 + 4 = 17 > 12 refuses. A length near 2^32 cannot overflow
        // in qint64.
        if (chunk->length + 4 > m_size - m_at - 8)
            return false;
        m_at += 8 + chunk->length + 4;
        return true;
    }

private:
    const uchar* const m_data;
    const qint64 m_size;
    qint64 m_at;
};

QString storedImageCheckHeader(const StoredImageCheckChunk& header)
{
    // The fixed length of 13 keeps the reads of data[0] to data[12] below within the chunk.
    if (header.type != "IHDR" || header.length != StoredImageCheckHeaderSize)
        return QStringLiteral("a picture without its header");
    const quint32 width = storedImageCheckWord(header.data);
    const quint32 height = storedImageCheckWord(header.data + 4);
    if (width < 1 || height < 1 || width > StoredImageCheck::MaxWidth || height > StoredImageCheck::MaxHeight)
        return QStringLiteral("a picture of %1 x %2 pixels, more than %3 x %4")
            .arg(width)
            .arg(height)
            .arg(StoredImageCheck::MaxWidth)
            .arg(StoredImageCheck::MaxHeight);
    const quint8 depth = header.data[8];
    const quint8 colours = header.data[9];
    const bool compressionFilterInterlace = header.data[10] != 0 || header.data[11] != 0 || header.data[12] != 0;
    if (depth != 8 || (colours != StoredImageCheckRgb && colours != StoredImageCheckRgba) || compressionFilterInterlace)
        return QStringLiteral("a picture of a form the program never stores");
    return QString();
}

} // namespace

QString StoredImageCheck::refusal(const QByteArray& bytes, qint64 from)
{
    StoredImageCheckChunks chunks(bytes, from);
    if (!chunks.signature())
        return QStringLiteral("a picture that is no PNG");
    StoredImageCheckChunk chunk;
    if (!chunks.next(&chunk))
        return QStringLiteral("a picture cut short");
    const QString header = storedImageCheckHeader(chunk);
    if (!header.isEmpty())
        return header;

    // Then, as Qt writes them: the pixel size at most once, the data in one
    // chunk or more, the end.
    bool pixelSize = false;
    bool data = false;
    for (;;) {
        if (!chunks.next(&chunk))
            return QStringLiteral("a picture cut short");
        // A pixel size after image data, or a second one, drops to the refusal below.
        if (chunk.type == "pHYs" && chunk.length == StoredImageCheckPixelSizeSize && !pixelSize && !data) {
            pixelSize = true;
        } else if (chunk.type == "IDAT") {
            data = true;
        } else if (chunk.type == "IEND" && chunk.length == 0 && data) {
            return QString();
        } else {
            // The type is percent-encoded so that any four bytes show as printable text in the
            // log.
            return QStringLiteral("a picture holding a part the program never writes (%1)")
                .arg(QString::fromLatin1(chunk.type.toPercentEncoding()));
        }
    }
}
