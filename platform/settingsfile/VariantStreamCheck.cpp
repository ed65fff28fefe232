#include "VariantStreamCheck.h"

#include <QMetaType>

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
    // Read by Qt's own reader, unchecked: only the last thing in a value.
    Unchecked,
    Malformed,
    Unknown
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

// A date and time of the Qt 5.6 format: date, time, kind of time, and for a
// fixed offset the offset. One in a named time zone is Qt's to read.
VariantStreamCheckLeaf variantStreamCheckDateTime56(VariantStreamCheckBytes& in)
{
    quint8 kindByte = 0;
    if (!in.skip(8 + 4) || !in.byte(&kindByte))
        return VariantStreamCheckLeaf::Malformed;
    const qint8 kind = qint8(kindByte);
    if (kind >= -1 && kind <= 2)
        return VariantStreamCheckLeaf::Read;
    return VariantStreamCheckLeaf::Unchecked;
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
    case QMetaType::QImage:
    case QMetaType::QPixmap:
    case QMetaType::QBitmap:
        return VariantStreamCheckLeaf::Unchecked;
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

} // namespace

QString VariantStreamCheck::refusal(const QByteArray& bytes, Format format)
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
        default:
            switch (variantStreamCheckLeaf(in, type, format)) {
            case VariantStreamCheckLeaf::Read:
                break;
            case VariantStreamCheckLeaf::Unchecked:
                // Taken when nothing is read after it: its own reader ends
                // the value.
                for (const VariantStreamCheckLevel& level : open) {
                    if (level.left > 0)
                        return QStringLiteral("holds a value of type %1 before others").arg(type);
                }
                return QString();
            case VariantStreamCheckLeaf::Malformed:
                return variantStreamCheckMalformed();
            case VariantStreamCheckLeaf::Unknown:
                return QStringLiteral("holds a value of a type the program never stores (%1)").arg(type);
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
