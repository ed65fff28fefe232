/*
 * Builds random values of every kind the settings-file check reads and streams each one with
 * QDataStream, recording in a StreamValue where every value, container count, string length word
 * and byte-array length word lies. value() chooses a depth and calls append(), which recurses.
 * Containers are written by hand: Qt's own header, then a count word the generator writes itself,
 * then each key and entry in turn, so that every offset is known when it is recorded. Leaves come
 * from leaf() and pass through appendLeaf(), which streams them whole and then finds their length
 * words. FuzzRandom supplies every choice, so one seed yields the same bytes each time.
 */
#include "StreamValueGenerator.h"

#include "FuzzRandom.h"

#include <QBitArray>
#include <QColor>
#include <QDataStream>
#include <QDateTime>
#include <QImage>
#include <QLine>
#include <QLocale>
#include <QPolygon>
#include <QRect>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>

namespace {

// The Qt4 format streams with the Qt 4.0 rules and every other format with the Qt 5.6 rules, so
// header sizes and encodings follow the format the value is meant for.
QDataStream::Version streamValueGeneratorVersion(VariantStreamCheck::Format format)
{
    return format == VariantStreamCheck::Format::Qt4 ? QDataStream::Qt_4_0 : QDataStream::Qt_5_6;
}

// Bytes before a leaf's payload: the 32-bit type word alone under Qt 4.0, and one more byte, the
// null flag, under Qt 5.6.
int streamValueGeneratorHeader(VariantStreamCheck::Format format)
{
    return format == VariantStreamCheck::Format::Qt4 ? 4 : 5;
}

// The UTF-16 strings in a leaf's bytes: a length word, even and short, and
// that many bytes of printable ASCII in UTF-16.
void streamValueGeneratorFindTexts(const QByteArray& bytes, int from, int to, QVector<int>* texts)
{
    // Every byte offset is tried, not only aligned ones, and a 4-byte big-endian word must fit
    // before `to`. For example, 00 00 00 04 00 41 00 42 is length 4 followed by "AB", so its
    // offset is recorded.
    for (int at = from; at + 4 <= to; ++at) {
        const quint32 length = quint32(uchar(bytes[at])) << 24 | quint32(uchar(bytes[at + 1])) << 16
                               | quint32(uchar(bytes[at + 2])) << 8 | quint32(uchar(bytes[at + 3]));
        // An odd length, or one under 2 or over 512, or one that runs past `to`, can't be a short
        // printable string, so that offset is skipped.
        if (length < 2 || length > 512 || length % 2 != 0 || at + 4 + int(length) > to)
            continue;
        bool printable = true;
        // Each UTF-16 unit must have a zero high byte and a low byte from 0x20 to 0x7e. The scan
        // stops at the first unit that fails.
        for (int i = at + 4; i < at + 4 + int(length) && printable; i += 2)
            printable = bytes[i] == 0 && uchar(bytes[i + 1]) >= 0x20 && uchar(bytes[i + 1]) < 0x7f;
        if (printable)
            texts->append(at);
    }
}

} // namespace

// The zone ids are read once here, and dateTime() picks from them by index.
StreamValueGenerator::StreamValueGenerator(FuzzRandom& random)
    : m_random(random)
    , m_zones(QTimeZone::availableTimeZoneIds())
{
}

QByteArray StreamValueGenerator::streamed(const QVariant& value, VariantStreamCheck::Format format)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(streamValueGeneratorVersion(format));
    out << value;
    return bytes;
}

StreamValue StreamValueGenerator::value(VariantStreamCheck::Format format)
{
    StreamValue out;
    out.format = format;
    // Now and then a value nested right to the bound.
    const bool toTheBound = m_random.oneIn(40);
    // Nesting starts at level 1. To reach the bound, deepest is VariantStreamCheck::MaxDepth and
    // every level on the first path nests.
    append(out, 1, toTheBound ? VariantStreamCheck::MaxDepth : m_random.between(1, 4), toTheBound);
    return out;
}

StreamValue StreamValueGenerator::panorama()
{
    // Small images, 1 to 48 pixels wide and 1 to 16 high; some are RGB32 and the rest ARGB32.
    QImage image(m_random.between(1, 48), m_random.between(1, 16),
                 m_random.oneIn(3) ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, m_random.oneIn(2) ? 0xff000000u : quint32(m_random.next()) | 0xff000000u);
    }
    StreamValue out;
    out.panorama = true;
    // The image is recorded like any leaf, under the default Qt4 format, because panorama() never
    // sets the format.
    appendLeaf(out, image);
    return out;
}

void StreamValueGenerator::append(StreamValue& out, int level, int deepest, bool toTheBound)
{
    // A value becomes a leaf at the deepest level. Off the bound path it also becomes a leaf
    // whenever below(3) is not 0, so deep nesting grows rarer at each level.
    if (level >= deepest || (!toTheBound && m_random.below(3) != 0)) {
        appendLeaf(out, leaf());
        return;
    }
    const int kind = m_random.below(4);
    const int begin = out.bytes.size();
    // The span goes in before its contents, so values keeps the order outer before inner. Its end
    // is filled in once the contents are written.
    out.values.append({begin, 0});
    const int span = out.values.size() - 1;
    if (kind == 3) {
        // A value holding a value: Qt's header of it, without the inner one.
        const QVariant inner;
        const QVariant outer(QMetaType::QVariant, &inner);
        // Streaming a QVariant that holds a null QVariant and cutting off the bytes of that null
        // inner value leaves only the outer header. The recursive call then writes the real inner
        // value in its place.
        out.bytes += streamed(outer, out.format).chopped(streamed(inner, out.format).size());
        append(out, level + 1, deepest, toTheBound);
        out.values[span].end = out.bytes.size();
        return;
    }
    const QVariant empty = kind == 0 ? QVariant(QVariantList()) : kind == 1 ? QVariant(QVariantMap()) : QVariantHash();
    // On the bound path there are 1 or 2 entries, so the first entry always exists to carry the
    // depth. Otherwise there may be none, giving an empty container.
    const int entries = toTheBound ? 1 + m_random.below(2) : m_random.below(4);
    // An empty container streams as its header plus a zero count word. The last 4 bytes are that
    // word, so they are cut off here and the real count is written next.
    out.bytes += streamed(empty, out.format).chopped(4);
    // The offset recorded is where the count word starts, so a mutation can find and change the
    // count.
    out.counts.append(out.bytes.size());
    QDataStream count(&out.bytes, QIODevice::Append);
    count << quint32(entries);
    for (int entry = 0; entry < entries; ++entry) {
        if (kind != 0) {
            // For maps and hashes, each entry's key is a string, and the offset of its length word
            // is recorded.
            out.texts.append(out.bytes.size());
            QDataStream key(&out.bytes, QIODevice::Append);
            key << text();
        }
        // The bound is reached along the first entry.
        append(out, level + 1, deepest, toTheBound && entry == 0);
    }
    // The span now covers the header, count, keys and all nested entries.
    out.values[span].end = out.bytes.size();
}

void StreamValueGenerator::appendLeaf(StreamValue& out, const QVariant& value)
{
    const int begin = out.bytes.size();
    out.bytes += streamed(value, out.format);
    out.values.append({begin, out.bytes.size()});
    // Payload offset: with the Qt5 format, a value streamed from offset 10 has its payload at 15.
    const int payload = begin + streamValueGeneratorHeader(out.format);
    switch (value.userType()) {
    case QMetaType::QString:
        // A string's payload begins with its length word, so that offset is recorded directly and
        // no scan is needed.
        out.texts.append(payload);
        break;
    case QMetaType::QByteArray:
        out.blocks.append(payload);
        break;
    default:
        // Other leaves, such as a URL, a locale, a date-time with a zone or a string list, may
        // hold strings inside them, so the payload is scanned for them.
        streamValueGeneratorFindTexts(out.bytes, payload, out.bytes.size(), &out.texts);
        break;
    }
}

QString StreamValueGenerator::text()
{
    // Cases 0 and 1 give a null string and an empty one, which stream differently. Case 2 gives
    // random UTF-16 units, which may include surrogates. Every other draw gives 1 to 16 printable
    // ASCII characters.
    switch (m_random.below(6)) {
    case 0:
        return QString();
    case 1:
        return QStringLiteral("");
    case 2: {
        QString any;
        for (int i = m_random.below(12); i > 0; --i)
            any += QChar(ushort(m_random.next()));
        return any;
    }
    default: {
        QString ascii;
        for (int i = m_random.between(1, 16); i > 0; --i)
            ascii += QChar(ushort(m_random.between(0x20, 0x7e)));
        return ascii;
    }
    }
}

QDateTime StreamValueGenerator::dateTime()
{
    // The date falls within a fixed band of Julian days and the time within one day in
    // milliseconds. Offsets of up to ±50400 s are ±14 hours.
    const QDate date = QDate::fromJulianDay(m_random.between(2000000, 2600000));
    const QTime time = QTime::fromMSecsSinceStartOfDay(m_random.below(86400000));
    switch (m_random.below(6)) {
    case 0:
        return QDateTime(date, time, Qt::LocalTime);
    case 1:
        return QDateTime(date, time, Qt::UTC);
    case 2:
        return QDateTime(date, time, Qt::OffsetFromUTC, m_random.between(-50400, 50400));
    case 3:
        return QDateTime(date, time, QTimeZone(m_zones.at(m_random.below(m_zones.size()))));
    case 4:
        return QDateTime(date, time, QTimeZone(m_random.between(-50400, 50400)));
    default:
        // An invalid date-time, for any other draw.
        return QDateTime();
    }
}

QVariant StreamValueGenerator::leaf()
{
    // One random number shared by several cases, so a rectangle, for example, may get the same
    // value for x and for height.
    const int small = m_random.between(-1000, 1000);
    // A signed 64-bit draw scaled down by 2^20: a draw of 3145728 gives 3.0.
    const auto real = [this] { return double(qint64(m_random.next())) / double(1 << 20); };
    // Some kinds are listed under more than one case so that they come up more often: strings
    // under two, date-times under three.
    switch (m_random.below(38)) {
    case 0:
        return QVariant();
    case 1:
        return m_random.oneIn(2);
    case 2:
        return small;
    case 3:
        return uint(m_random.next());
    case 4:
        return qlonglong(m_random.next());
    case 5:
        return qulonglong(m_random.next());
    case 6:
        return real();
    case 7:
        return QVariant::fromValue(float(real()));
    case 8:
        return QChar(ushort(m_random.next()));
    case 9:
    case 10:
        return text();
    case 11: {
        QStringList list;
        for (int i = m_random.below(4); i > 0; --i)
            list << text();
        return list;
    }
    case 12: {
        QByteArray bytes;
        for (int i = m_random.below(24); i > 0; --i)
            bytes += char(m_random.next());
        // Now and then a null QByteArray, which streams differently from a short or empty one.
        return m_random.oneIn(8) ? QByteArray() : bytes;
    }
    case 13:
        return QVariant::fromValue(QByteArrayList{text().toUtf8(), QByteArray()});
    case 14: {
        QBitArray bits(m_random.below(70));
        for (int i = 0; i < bits.size(); ++i)
            bits.setBit(i, m_random.oneIn(2));
        return bits;
    }
    case 15:
        // Julian days 0 to 5000000 go far outside the usual range of dates. Some draws give an
        // invalid date or time instead.
        return m_random.oneIn(6) ? QDate() : QDate::fromJulianDay(m_random.between(0, 5000000));
    case 16:
        return m_random.oneIn(6) ? QTime() : QTime::fromMSecsSinceStartOfDay(m_random.below(86400000));
    case 17:
    case 18:
    case 19:
        return dateTime();
    case 20:
        return QUrl(QStringLiteral("http://host%1/a?b=%2#c").arg(small).arg(text()));
    case 21:
        return QLocale(QLocale::Language(m_random.between(0, 300)), QLocale::Country(m_random.between(0, 250)));
    case 22:
        return QRect(small, m_random.below(99), m_random.below(99), small);
    case 23:
        return QRectF(real(), real(), real(), real());
    case 24:
        return QSize(small, m_random.below(9999));
    case 25:
        return QSizeF(real(), real());
    case 26:
        return QLine(small, 2, 3, small);
    case 27:
        return QLineF(real(), real(), real(), real());
    case 28:
        return QPoint(small, -small);
    case 29:
        return QPointF(real(), real());
    case 30:
        return QUuid(uint(m_random.next()), ushort(m_random.next()), ushort(m_random.next()), uchar(small), 2, 3, 4,
                     5, 6, 7, uchar(m_random.next()));
    case 31:
        return QVariant::fromValue(long(m_random.next()));
    case 32:
        return m_random.oneIn(2) ? QVariant::fromValue(short(small)) : QVariant::fromValue(ushort(m_random.next()));
    case 33:
        return m_random.oneIn(2) ? QVariant::fromValue(char(small)) : QVariant::fromValue(uchar(m_random.next()));
    case 34:
        return QVariant::fromValue(ulong(m_random.next()));
    case 35:
        return QVariant::fromValue(static_cast<signed char>(small));
    case 36: {
        const int kind = m_random.below(4);
        const QColor rgb(m_random.below(256), m_random.below(256), m_random.below(256), m_random.below(256));
        // A QColor from RGBA, converted to HSV or CMYK so that its spec changes, or an invalid
        // colour.
        return kind == 0 ? rgb : kind == 1 ? rgb.toHsv() : kind == 2 ? rgb.toCmyk() : QColor();
    }
    default: {
        QPolygon polygon;
        for (int i = m_random.below(5); i > 0; --i)
            polygon << QPoint(small, i);
        return m_random.oneIn(2) ? QVariant(polygon) : QVariant(QPolygonF(polygon));
    }
    }
}
