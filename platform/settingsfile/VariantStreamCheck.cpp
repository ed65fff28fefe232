#include "VariantStreamCheck.h"

#include "StoredImageCheck.h"

#include <QFileInfo>
#include <QMetaType>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <vector>

namespace {

constexpr quint32 VariantStreamCheckNullBlock = 0xffffffffu;

// The bytes still to read, in the stream's big-endian order.
class VariantStreamCheckBytes
{
public:
    explicit VariantStreamCheckBytes(const QByteArray& bytes)
        : m_data(reinterpret_cast<const uchar*>(bytes.constData()))
        , m_size(bytes.size())
    {
    }

    qint64 left() const { return m_size - m_at; }
    qint64 position() const { return m_at; }

    bool skip(qint64 count)
    {
        if (count < 0 || count > left())
            return false;
        m_at += count;
        return true;
    }

    bool byte(quint8* value)
    {
        if (left() < 1)
            return false;
        *value = m_data[m_at++];
        return true;
    }

    bool word(quint32* value)
    {
        if (left() < 4)
            return false;
        *value = quint32(m_data[m_at]) << 24 | quint32(m_data[m_at + 1]) << 16 | quint32(m_data[m_at + 2]) << 8
                 | quint32(m_data[m_at + 3]);
        m_at += 4;
        return true;
    }

    // A string or byte array: its length, or the null mark, then its bytes.
    // A string's length counts UTF-16 bytes and is even.
    bool block(bool even, QByteArray* text = nullptr)
    {
        quint32 length = 0;
        if (!word(&length))
            return false;
        if (length == VariantStreamCheckNullBlock)
            return true;
        if (even && length % 2 != 0)
            return false;
        if (text && length <= left())
            *text = QByteArray(reinterpret_cast<const char*>(m_data + m_at), int(length));
        return skip(length);
    }

    // A count of entries, each taking at least `smallest` bytes: more than
    // the bytes left can hold is refused before anything is reserved for it.
    bool count(qint64 smallest, quint32* entries)
    {
        return word(entries) && qint64(*entries) <= left() / smallest;
    }

    // A string's text, read as Qt reads it: UTF-16 in the stream's order.
    bool string(QString* text)
    {
        QByteArray raw;
        if (!block(true, &raw))
            return false;
        text->resize(raw.size() / 2);
        for (int i = 0; i < text->size(); ++i)
            (*text)[i] = QChar(ushort(uchar(raw.at(2 * i)) << 8 | uchar(raw.at(2 * i + 1))));
        return true;
    }

    // `entries` blocks, as in a string list.
    bool blocks(bool even)
    {
        quint32 entries = 0;
        if (!count(4, &entries))
            return false;
        for (quint32 i = 0; i < entries; ++i) {
            if (!block(even))
                return false;
        }
        return true;
    }

private:
    const uchar* const m_data;
    const qint64 m_size;
    qint64 m_at = 0;
};

enum class VariantStreamCheckLeaf
{
    Read,
    Malformed,
    Unknown,
    // A date and time of a kind Qt never writes.
    UnknownDateTime,
    // A date and time in a time zone that is none of the system's.
    UnknownZone
};

// A type id of the Qt 4.0 format in Qt 5's numbering, as QVariant maps it.
quint32 variantStreamCheckQt5Id(quint32 id)
{
    if (id == 127)
        return QMetaType::User;
    if (id >= 128 && id != quint32(QMetaType::User))
        return id - 97;
    if (id == 75)
        return QMetaType::QSizePolicy;
    if (id > 75 && id <= 86)
        return id - 1;
    return id;
}

// The types the Qt 4.0 format writes as named types of their own.
quint32 variantStreamCheckNamedId(const QByteArray& name)
{
    const QByteArray bare = name.left(name.indexOf('\0'));
    if (bare == "QUuid")
        return QMetaType::QUuid;
    if (bare == "QPolygonF")
        return QMetaType::QPolygonF;
    return QMetaType::UnknownType;
}

VariantStreamCheckLeaf variantStreamCheckFixed(VariantStreamCheckBytes& in, qint64 size)
{
    return in.skip(size) ? VariantStreamCheckLeaf::Read : VariantStreamCheckLeaf::Malformed;
}

VariantStreamCheckLeaf variantStreamCheckResult(bool read)
{
    return read ? VariantStreamCheckLeaf::Read : VariantStreamCheckLeaf::Malformed;
}

// The names of the system's time zones, as Qt lists them: each is a file
// below the zone folder, or a fixed offset from UTC that Qt knows by name;
// and the names Qt gives zones of any other fixed offset ("UTC+01",
// "UTC-05:30", "UTC+00:00:45"), which hold no path.
bool variantStreamCheckKnownZone(const QString& name)
{
    static const QSet<QByteArray> zones = [] {
        const QList<QByteArray> ids = QTimeZone::availableTimeZoneIds();
        return QSet<QByteArray>(ids.begin(), ids.end());
    }();
    static const QRegularExpression offset(QStringLiteral("\\AUTC[+-][0-9]{2}(:[0-9]{2}){0,2}\\z"));
    // Qt turns the name into a file name through UTF-8.
    return zones.contains(name.toUtf8()) || offset.match(name).hasMatch();
}

// A time zone as QTimeZone's reader takes it: the zone's name, or for a
// fixed offset the mark "OffsetFromUtc", then the name, the offset, two
// names, the country and a comment. Qt makes a zone of either name first,
// reading the file of that name.
VariantStreamCheckLeaf variantStreamCheckZone(VariantStreamCheckBytes& in)
{
    QString name;
    if (!in.string(&name))
        return VariantStreamCheckLeaf::Malformed;
    if (name == QLatin1String("OffsetFromUtc")) {
        quint32 word = 0;
        if (!in.string(&name) || !in.word(&word) || !in.block(true) || !in.block(true) || !in.word(&word)
            || !in.block(true))
            return VariantStreamCheckLeaf::Malformed;
    }
    return variantStreamCheckKnownZone(name) ? VariantStreamCheckLeaf::Read : VariantStreamCheckLeaf::UnknownZone;
}

// A date and time of the Qt 5.6 format: date, time and the kind of time,
// then for a fixed offset the offset and for a time zone the zone. Qt writes
// no other kind.
VariantStreamCheckLeaf variantStreamCheckDateTime56(VariantStreamCheckBytes& in)
{
    quint8 kind = 0;
    if (!in.skip(8 + 4) || !in.byte(&kind))
        return VariantStreamCheckLeaf::Malformed;
    switch (kind) {
    case Qt::LocalTime:
    case Qt::UTC:
        return VariantStreamCheckLeaf::Read;
    case Qt::OffsetFromUTC:
        return variantStreamCheckFixed(in, 4);
    case Qt::TimeZone:
        return variantStreamCheckZone(in);
    default:
        return VariantStreamCheckLeaf::UnknownDateTime;
    }
}

// Skips one value of a type that holds no other values.
VariantStreamCheckLeaf variantStreamCheckLeaf(VariantStreamCheckBytes& in, quint32 type,
                                              VariantStreamCheck::Format format)
{
    const bool qt4 = format == VariantStreamCheck::Format::Qt4;
    quint32 entries = 0;
    switch (type) {
    case QMetaType::UnknownType:
        // The Qt 4.0 format writes an empty string after an invalid value.
        return qt4 ? variantStreamCheckResult(in.block(true)) : VariantStreamCheckLeaf::Read;
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return variantStreamCheckFixed(in, 1);
    case QMetaType::QChar:
    case QMetaType::Short:
    case QMetaType::UShort:
        return variantStreamCheckFixed(in, 2);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::QTime:
        return variantStreamCheckFixed(in, 4);
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::QSize:
    case QMetaType::QPoint:
        return variantStreamCheckFixed(in, 8);
    case QMetaType::Float:
        return variantStreamCheckFixed(in, qt4 ? 4 : 8);
    case QMetaType::QDate:
        return variantStreamCheckFixed(in, qt4 ? 4 : 8);
    case QMetaType::QDateTime:
        return qt4 ? variantStreamCheckFixed(in, 4 + 4 + 1) : variantStreamCheckDateTime56(in);
    case QMetaType::QColor:
        return variantStreamCheckFixed(in, 1 + 5 * 2);
    case QMetaType::QRect:
    case QMetaType::QLine:
    case QMetaType::QSizeF:
    case QMetaType::QPointF:
    case QMetaType::QUuid:
        return variantStreamCheckFixed(in, 16);
    case QMetaType::QRectF:
    case QMetaType::QLineF:
        return variantStreamCheckFixed(in, 32);
    case QMetaType::QString:
    case QMetaType::QLocale:
        return variantStreamCheckResult(in.block(true));
    case QMetaType::QByteArray:
    case QMetaType::QUrl:
        return variantStreamCheckResult(in.block(false));
    case QMetaType::QStringList:
        return variantStreamCheckResult(in.blocks(true));
    case QMetaType::QByteArrayList:
        return variantStreamCheckResult(in.blocks(false));
    case QMetaType::QBitArray:
        return variantStreamCheckResult(in.word(&entries) && in.skip((qint64(entries) + 7) / 8));
    case QMetaType::QPolygon:
        return variantStreamCheckResult(in.count(8, &entries) && in.skip(qint64(entries) * 8));
    case QMetaType::QPolygonF:
        return variantStreamCheckResult(in.count(16, &entries) && in.skip(qint64(entries) * 16));
    default:
        return VariantStreamCheckLeaf::Unknown;
    }
}

// A container being read: the values still to come in it, each after a
// string key in a map or hash.
struct VariantStreamCheckLevel
{
    quint32 left;
    bool keyed;
};

QString variantStreamCheckTooDeep()
{
    return QStringLiteral("nested deeper than %1 levels").arg(VariantStreamCheck::MaxDepth);
}

QString variantStreamCheckMalformed()
{
    return QStringLiteral("a count or length runs past its end");
}

// A picture: in the Qt 4.0 format a mark that tells a null picture, else a
// PNG read to its end chunk. Taken only as the whole value where the program
// stores one; nothing is read after it.
QString variantStreamCheckImage(VariantStreamCheckBytes& in, const QByteArray& bytes, bool taken)
{
    if (!taken)
        return QStringLiteral("holds a picture where the program stores none");
    quint32 notNull = 0;
    if (!in.word(&notNull))
        return variantStreamCheckMalformed();
    return notNull == 0 ? QString() : StoredImageCheck::refusal(bytes, in.position());
}

} // namespace

QString VariantStreamCheck::refusal(const QByteArray& bytes, Format format, Place place)
{
    VariantStreamCheckBytes in(bytes);
    // The smallest value: its type id, and in the later format its null flag.
    const qint64 smallest = format == Format::Qt4 ? 4 : 5;
    std::vector<VariantStreamCheckLevel> open;
    for (;;) {
        if (open.size() >= std::size_t(MaxDepth))
            return variantStreamCheckTooDeep();
        quint32 type = 0;
        if (!in.word(&type))
            return variantStreamCheckMalformed();
        if (format == Format::Qt4) {
            type = variantStreamCheckQt5Id(type);
        } else {
            quint8 null = 0;
            if (!in.byte(&null))
                return variantStreamCheckMalformed();
        }
        if (type == quint32(QMetaType::User)) {
            QByteArray name;
            if (!in.block(false, &name))
                return variantStreamCheckMalformed();
            type = variantStreamCheckNamedId(name);
            if (type == QMetaType::UnknownType)
                return QStringLiteral("holds a value of a type of its own (%1)")
                    .arg(QString::fromLatin1(name.left(name.indexOf('\0')).left(64).toPercentEncoding()));
        }

        quint32 entries = 0;
        switch (type) {
        case QMetaType::QVariantList:
            if (!in.count(smallest, &entries))
                return variantStreamCheckMalformed();
            open.push_back({entries, false});
            break;
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash:
            if (!in.count(4 + smallest, &entries))
                return variantStreamCheckMalformed();
            open.push_back({entries, true});
            break;
        case QMetaType::QVariant:
            open.push_back({1, false});
            break;
        case QMetaType::QImage:
            return variantStreamCheckImage(in, bytes,
                                           place == Place::Panorama && format == Format::Qt4 && open.empty());
        default:
            switch (variantStreamCheckLeaf(in, type, format)) {
            case VariantStreamCheckLeaf::Read:
                break;
            case VariantStreamCheckLeaf::Malformed:
                return variantStreamCheckMalformed();
            case VariantStreamCheckLeaf::Unknown:
                return QStringLiteral("holds a value of a type the program never stores (%1)").arg(type);
            case VariantStreamCheckLeaf::UnknownDateTime:
                return QStringLiteral("holds a date and time of a kind Qt never writes");
            case VariantStreamCheckLeaf::UnknownZone:
                return QStringLiteral("holds a date and time in a time zone the system does not know");
            }
        }

        // On to the next value: the next entry of the innermost container
        // that has one left.
        for (;;) {
            if (open.empty())
                return QString();
            VariantStreamCheckLevel& level = open.back();
            if (level.left == 0) {
                open.pop_back();
                continue;
            }
            --level.left;
            if (level.keyed && !in.block(true))
                return variantStreamCheckMalformed();
            break;
        }
    }
}

bool VariantStreamCheck::isPanoramaSection(const QString& filePath, const QString& section)
{
    static const QString prefix = QStringLiteral("PtzPanorama_");
    static const QString suffix = QStringLiteral(".ini");
    const QString fileName = QFileInfo(filePath).fileName();
    return section.startsWith(prefix) && fileName.endsWith(suffix)
           && QStringRef(&fileName, 0, fileName.size() - suffix.size()) == section;
}
