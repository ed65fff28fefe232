/*
 * Damages streamed values in ways aimed at the check and at Qt's reader. mutate() chooses the
 * path. A panorama gets one picture() change to its PNG, sometimes a blind() change, and fresh
 * chunk checksums half the time. Any other value gets one shaped() change, guided by the places
 * StreamValue records (value spans, counts, and text and block lengths), then up to two blind()
 * changes. Every choice comes from the shared FuzzRandom, and case 5 of shaped() also draws
 * through the generator.
 */
#include "StreamMutator.h"

#include "FuzzRandom.h"
#include "StreamValue.h"
#include "StreamValueGenerator.h"

#include <QStringList>

namespace {

// Where the PNG starts in a stored picture: its type id and its null mark.
constexpr int StreamMutatorPng = 8;

// Reads a big-endian word at at without any bound check, so at + 4 must lie within the bytes.
quint32 streamMutatorWord(const QByteArray& bytes, int at)
{
    return quint32(uchar(bytes[at])) << 24 | quint32(uchar(bytes[at + 1])) << 16 | quint32(uchar(bytes[at + 2])) << 8
           | quint32(uchar(bytes[at + 3]));
}

QByteArray streamMutatorWordBytes(quint32 word)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(word >> (24 - 8 * i));
    return bytes;
}

// Overwrites four bytes only when they lie wholly inside. A negative place, or one that reaches
// past the end, is skipped without notice, and the size never changes.
void streamMutatorPut(QByteArray& bytes, int at, quint32 word)
{
    if (at >= 0 && at + 4 <= bytes.size())
        bytes.replace(at, 4, streamMutatorWordBytes(word));
}

// This is the CRC-32 that PNG chunks carry: reflected polynomial 0xedb88320, an all-ones start and
// a final inversion. Empty input gives 0.
quint32 streamMutatorCrc(const char* data, int size)
{
    quint32 crc = 0xffffffffu;
    for (int i = 0; i < size; ++i) {
        crc ^= uchar(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    return crc ^ 0xffffffffu;
}

// The chunks' places: the offset of each length word, as far as they are
// whole.
QVector<int> streamMutatorChunks(const QByteArray& bytes)
{
    QVector<int> chunks;
    // Chunks start after the 8-byte lead and the 8-byte PNG signature, at 16. Each chunk takes 12
    // bytes besides its data (length, type and checksum), so an IHDR of length 13 at 16 puts the
    // next chunk at 41. qint64 keeps a length near 0xffffffff from wrapping.
    qint64 at = StreamMutatorPng + 8;
    while (at + 12 <= bytes.size()) {
        const qint64 length = streamMutatorWord(bytes, int(at));
        if (at + 12 + length > bytes.size())
            break;
        chunks.append(int(at));
        at += 12 + length;
    }
    return chunks;
}

void streamMutatorMendChecksums(QByteArray& bytes)
{
    for (const int at : streamMutatorChunks(bytes)) {
        const int length = int(streamMutatorWord(bytes, at));
        // The checksum covers the type and the data (4 + length bytes from at + 4) and sits right
        // after the data. Afterwards each whole chunk's checksum matches its contents again,
        // whatever was damaged inside.
        streamMutatorPut(bytes, at + 8 + length, streamMutatorCrc(bytes.constData() + at + 4, 4 + length));
    }
}

QByteArray streamMutatorChunk(const QByteArray& type, const QByteArray& data)
{
    const QByteArray typed = type + data;
    return streamMutatorWordBytes(quint32(data.size())) + typed
           + streamMutatorWordBytes(streamMutatorCrc(typed.constData(), typed.size()));
}

// A zlib stream of `megabytes` MiB of zeros, as compressed texts hold it.
QByteArray streamMutatorZeros(int megabytes)
{
    // Each size is made once and cached; megabytes must be 0 to 4. qCompress puts a 4-byte length
    // before its zlib stream, and mid(4) drops it.
    static QByteArray made[5];
    if (made[megabytes].isEmpty())
        made[megabytes] = qCompress(QByteArray(megabytes << 20, '\0')).mid(4);
    return made[megabytes];
}

// Text of a UTF-16 string in the stream, with its length word.
QByteArray streamMutatorText(const QString& text)
{
    // The length word counts bytes, two for each UTF-16 unit, and each unit goes high byte first.
    // An empty text gives length 0, not the 0xffffffff null mark.
    QByteArray bytes = streamMutatorWordBytes(quint32(text.size() * 2));
    for (const QChar c : text) {
        bytes += char(c.unicode() >> 8);
        bytes += char(c.unicode() & 0xff);
    }
    return bytes;
}

} // namespace

StreamMutator::StreamMutator(FuzzRandom& random, StreamValueGenerator& generator)
    : m_random(random)
    , m_generator(generator)
{
}

QByteArray StreamMutator::mutate(const StreamValue& value)
{
    QByteArray bytes = value.bytes;
    // Checksums are mended after blind(), so a blind change inside a whole chunk still ends with a
    // matching checksum half the time.
    if (value.panorama) {
        picture(bytes);
        if (m_random.oneIn(3))
            blind(bytes);
        if (m_random.oneIn(2))
            streamMutatorMendChecksums(bytes);
        return bytes;
    }
    shaped(value, bytes);
    for (int i = m_random.below(3); i > 0; --i)
        blind(bytes);
    return bytes;
}

quint32 StreamMutator::interestingWord()
{
    static const quint32 words[] = {0,          1,          2,          8,          9,          10,
                                    12,         16,         28,         41,         70,         127,
                                    138,        0x80,       0xff,       0x400,      0x1000,     0xffff,
                                    0x10000,    0x0fffffff, 0x10000000, 0x3fffffff, 0x7ffffffe, 0x7fffffff,
                                    0x80000000, 0xfffffffe, 0xffffffff};
    // The extra slot past the table draws a whole random word, so each of the 27 listed words and
    // the random one comes up 1 time in 28.
    const int pick = m_random.below(int(sizeof words / sizeof *words) + 1);
    return pick < int(sizeof words / sizeof *words) ? words[pick] : quint32(m_random.next());
}

void StreamMutator::shaped(const StreamValue& value, QByteArray& bytes)
{
    const StreamValue::Span span = value.values.at(m_random.below(value.values.size()));
    switch (m_random.below(8)) {
    case 0: {
        // Wrapped in lists of one entry: near the bound, past it, or far past.
        static const int levels[] = {1, 2, 8, 30, 31, 32, 33, 40, 300};
        const int count = m_random.oneIn(400) ? 40000 : levels[m_random.below(int(sizeof levels / sizeof *levels))];
        // One level is the streamed one-entry list with its trailing null entry cut off. Repeated
        // count times before the span, it makes the span's value the entry of count nested lists:
        // 33 puts it 33 lists deeper. One time in 400 the count is 40000.
        const QByteArray level = StreamValueGenerator::streamed(QVariantList{QVariant()}, value.format)
                                     .chopped(StreamValueGenerator::streamed(QVariant(), value.format).size());
        bytes.insert(span.begin, level.repeated(count));
        break;
    }
    case 1:
        if (!value.counts.isEmpty())
            streamMutatorPut(bytes, value.counts.at(m_random.below(value.counts.size())), interestingWord());
        break;
    case 2: {
        // A length that lies: a little, to the end and beyond, or wildly.
        const QVector<int> lengths = value.texts + value.blocks;
        if (lengths.isEmpty())
            break;
        const int at = lengths.at(m_random.below(lengths.size()));
        const quint32 old = streamMutatorWord(bytes, at);
        // The arithmetic wraps, so old - 1 on a length of 0 gives 0xffffffff. size - at - 4 makes
        // the length reach exactly to the end, and size - at reaches four bytes past it.
        const quint32 lies[] = {old + 1, old - 1, old + 2, old - 2, quint32(bytes.size() - at - 4),
                                quint32(bytes.size() - at), quint32(m_random.below(bytes.size() + 8)),
                                interestingWord()};
        streamMutatorPut(bytes, at, lies[m_random.below(int(sizeof lies / sizeof *lies))]);
        break;
    }
    case 3:
    case 4: {
        // A string replaced by a name of interest: zones that are files
        // elsewhere, names Qt gives meaning to, zones that exist.
        static const QStringList names = {"../../../../../../dev/ptmx", "../../../../../../dev/ptmx",
                                          "../../../../../../dev/ptmx", "../../../../../../dev/zero",
                                          "../../../../../../etc/passwd", "OffsetFromUtc",
                                          "Europe/Berlin",              "UTC",
                                          "UTC+01:00",                  "Etc/UTC",
                                          "",                           "QVariantList",
                                          "QUuid"};
        if (value.texts.isEmpty())
            break;
        const int at = value.texts.at(m_random.below(value.texts.size()));
        const quint32 old = streamMutatorWord(bytes, at);
        // 0xffffffff marks a null string with no bytes. The text is replaced only when the old one
        // lies wholly inside.
        const int length = old == 0xffffffffu ? 0 : int(old);
        if (at + 4 + length <= bytes.size())
            bytes.replace(at, 4 + length, streamMutatorText(names.at(m_random.below(names.size()))));
        break;
    }
    case 5: {
        // A value swapped for another.
        const StreamValue other = m_generator.value(value.format);
        // The new value comes from the generator in the same format, and drawing it advances the
        // shared random.
        bytes.replace(span.begin, span.end - span.begin, other.bytes);
        break;
    }
    case 6: {
        // Its type swapped for another, among them those never stored.
        static const quint32 types[] = {0,  7,  8,  9,  10, 11, 12, 16,  28,  41,  64,
                                        65, 66, 67, 68, 69, 70, 73, 127, 138, 146, 1024};
        // The word at span.begin is overwritten with a type from the table, or with an interesting
        // word one time in 8.
        streamMutatorPut(bytes, span.begin,
                         m_random.oneIn(8) ? interestingWord() : types[m_random.below(int(sizeof types / sizeof *types))]);
        break;
    }
    // Case 7 changes nothing. When no blind change follows, the damaged copy equals the original.
    default:
        break;
    }
}

void StreamMutator::picture(QByteArray& bytes)
{
    const QVector<int> chunks = streamMutatorChunks(bytes);
    // 24 lies past the lead, the signature and the first chunk's length and type. That is where
    // width and height sit when IHDR comes first.
    const int header = StreamMutatorPng + 8 + 8;
    switch (m_random.below(6)) {
    case 0: {
        // Width or height, or both: within the bound, at it, past it.
        static const quint32 sides[] = {0, 1, 64, 1024, 1025, 4096, 4097, 11000, 30000, 65535, 1000000, 0x7fffffff};
        // A side of 0 sets the width only, 1 the height only and 2 both.
        const int side = m_random.below(3);
        if (side != 1)
            streamMutatorPut(bytes, header, sides[m_random.below(int(sizeof sides / sizeof *sides))]);
        if (side != 0)
            streamMutatorPut(bytes, header + 4, sides[m_random.below(int(sizeof sides / sizeof *sides))]);
        break;
    }
    case 1:
        // Depth, colour type, compression, filter or interlace.
        if (header + 13 <= bytes.size())
            bytes[header + 8 + m_random.below(5)] = char(m_random.oneIn(2) ? m_random.below(17) : int(m_random.next()));
        break;
    case 2: {
        // A chunk more: texts, compressed ones among them, a colour profile,
        // a palette, an animation, one nobody knows, image data, an early end.
        static const char* const types[] = {"tEXt", "zTXt", "iTXt", "iCCP", "PLTE", "acTL", "abCd", "IDAT", "IEND",
                                            "pHYs", "sPLT", "tRNS"};
        const QByteArray type = types[m_random.below(int(sizeof types / sizeof *types))];
        QByteArray data;
        // zTXt and iCCP get a keyword, its NUL end and compression method 0, then 1 to 4 MiB of
        // compressed zeros: a small chunk that inflates to a large one.
        if (type == "zTXt" || type == "iCCP")
            data = QByteArray("Comment\0\0", 9) + streamMutatorZeros(m_random.between(1, 4));
        else
            for (int i = m_random.below(40); i > 0; --i)
                data += char(m_random.next());
        // The new chunk goes before a random whole chunk, or at the end when no chunk is whole.
        // One time in 4 it is repeated 50 times.
        const int at = chunks.isEmpty() ? bytes.size() : chunks.at(m_random.below(chunks.size()));
        bytes.insert(at, streamMutatorChunk(type, data).repeated(m_random.oneIn(4) ? 50 : 1));
        break;
    }
    case 3:
        if (!chunks.isEmpty())
            streamMutatorPut(bytes, chunks.at(m_random.below(chunks.size())), interestingWord());
        break;
    case 4:
        // The null mark.
        streamMutatorPut(bytes, 4, m_random.oneIn(2) ? 0 : interestingWord());
        break;
    default:
        blind(bytes);
        break;
    }
}

void StreamMutator::blind(QByteArray& bytes)
{
    // at may equal the size, so an insertion can land at the end and a truncation can keep every
    // byte.
    const int at = m_random.below(bytes.size() + 1);
    switch (m_random.below(6)) {
    case 0:
        // Flips 1 to 8 bits at random places, and none at all in an empty stream.
        for (int i = m_random.between(1, 8); i > 0 && !bytes.isEmpty(); --i) {
            const int bit = m_random.below(bytes.size() * 8);
            bytes[bit / 8] = char(bytes[bit / 8] ^ (1 << (bit % 8)));
        }
        break;
    case 1:
        bytes.truncate(at);
        break;
    case 2: {
        QByteArray inserted;
        for (int i = m_random.between(1, 16); i > 0; --i)
            inserted += char(m_random.next());
        bytes.insert(at, inserted);
        break;
    }
    case 3:
        // Near the end the word is moved back so it fits. With fewer than 4 bytes the place is
        // negative and nothing changes.
        streamMutatorPut(bytes, qMin(at, bytes.size() - 4), interestingWord());
        break;
    case 4:
        bytes.remove(at, m_random.between(1, 16));
        break;
    default: {
        // Copies a piece of up to 32 bytes from anywhere in the stream and inserts it at at. mid
        // stops at the end, so a from equal to the size inserts nothing.
        const int from = m_random.below(bytes.size() + 1);
        bytes.insert(at, bytes.mid(from, m_random.between(1, 32)));
        break;
    }
    }
}
