/*
 * Reads whole numbers and bit tables from one item's settings group and checks each against the
 * range of the type asked for. toInt, toUInt and toLongLong all go through number with their
 * type's bounds. number and toBits fall back to the default on a bad value and log it through
 * refuse. refuse labels the line with the owner text built once in the constructor and a display
 * of the value from shown.
 */
#include "QSchedulerStoredValues.h"

#include "IfSchedulerTask.h"
#include "IfSettings.h"
#include "QSchedulerItems.h"

#include <QBitArray>
#include <QStringList>
#include <QVariant>

#include <limits>

namespace {

// The whole number a stored value holds, in 64 bits; false when it holds
// none (text that is no decimal number, or one beyond 64 bits, a list, a
// fraction, a flag ...).
bool wholeNumber(const QVariant& value, qint64* out)
{
    bool ok = false;
    switch (int(value.type())) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        *out = value.toLongLong(&ok);
        return ok;
    // Unsigned values above the largest qint64 are refused instead of wrapping: 2^63 would
    // otherwise read as the smallest qint64.
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong(&ok);
        if (!ok || number > qulonglong(std::numeric_limits<qint64>::max()))
            return false;
        *out = qint64(number);
        return true;
    }
    // Text must be a base-10 whole number: "12" reads as 12, while "0x10" or "1.5" are refused. A
    // byte array goes through toString first.
    case QMetaType::QString:
    case QMetaType::QByteArray:
        *out = value.toString().toLongLong(&ok, 10);
        return ok;
    // Doubles, flags, lists and every other type never count as numbers, even a stored 3.0.
    default:
        return false;
    }
}

// Lists are joined with commas before quoting. Bit tables show only their size, never their bits.
// A value with no text form shows only its type name.
QString shown(const QVariant& value)
{
    switch (int(value.type())) {
    case QMetaType::QStringList:
        return QSchedulerItems::quoted(value.toStringList().join(QLatin1Char(',')), QSchedulerItems::ShownChars);
    case QMetaType::QBitArray:
        return QStringLiteral("a table of %1 bits").arg(value.toBitArray().size());
    default:
        if (value.canConvert<QString>())
            return QSchedulerItems::quoted(value.toString(), QSchedulerItems::ShownChars);
        return QStringLiteral("a value of type %1").arg(QString::fromLatin1(value.typeName()));
    }
}

} // namespace

// The owner label is built once, so every refusal line from this reader starts the same way. A
// null task gives an empty task id in it.
QSchedulerStoredValues::QSchedulerStoredValues(IfApp* app, IfSettings* settings, IfSchedulerTask* task,
                                               const QString& itemId)
    : m_app(app)
    , m_settings(settings)
    , m_owner(QStringLiteral("Task %1, item %2")
                  .arg(QSchedulerItems::quoted(task ? task->id() : QString(), QSchedulerItems::ShownChars),
                       QSchedulerItems::quoted(itemId, QSchedulerItems::ShownChars)))
{
}

int QSchedulerStoredValues::toInt(const QString& key, int fallback) const
{
    // Int range: a stored 3000000000 is refused and the fallback returned, never cut to fit.
    return int(number(key, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), fallback));
}

quint32 QSchedulerStoredValues::toUInt(const QString& key, quint32 fallback) const
{
    // Negatives are refused: -1 fails the lower bound of 0 and gives the fallback, not 4294967295.
    return quint32(number(key, 0, std::numeric_limits<quint32>::max(), fallback));
}

qint64 QSchedulerStoredValues::toLongLong(const QString& key, qint64 fallback) const
{
    return number(key, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), fallback);
}

qint64 QSchedulerStoredValues::number(const QString& key, qint64 min, qint64 max, qint64 fallback) const
{
    // Without a settings group every value is missing, so every read returns its fallback without
    // a log line.
    const QVariant value = m_settings ? m_settings->value(key, QVariant()) : QVariant();
    if (!value.isValid())
        return fallback;
    qint64 result = 0;
    // Type and range must both pass. A single log line covers either failure and names the bounds
    // and the fallback used.
    if (wholeNumber(value, &result) && result >= min && result <= max)
        return result;
    refuse(key, value,
           QStringLiteral("is not a whole number from %1 to %2; %3 used").arg(min).arg(max).arg(fallback));
    return fallback;
}

QBitArray QSchedulerStoredValues::toBits(const QString& key, int size) const
{
    const QVariant value = m_settings ? m_settings->value(key, QVariant()) : QVariant();
    if (!value.isValid())
        return QBitArray(size);
    // Only a stored bit table is taken; text or numbers are never parsed into bits.
    if (value.type() != QVariant::BitArray) {
        refuse(key, value, QStringLiteral("is no table of %1 bits; all clear used").arg(size));
        return QBitArray(size);
    }
    QBitArray bits = value.toBitArray();
    if (bits.size() != size) {
        refuse(key, value, QStringLiteral("is no table of %1 bits; cut or padded with clear bits").arg(size));
        // resize keeps the leading bits and pads with clear ones: a stored 5-bit table read at
        // size 8 keeps its 5 bits and gains 3 clear ones.
        bits.resize(size);
    }
    return bits;
}

void QSchedulerStoredValues::refuse(const QString& key, const QVariant& value, const QString& reason) const
{
    // The line reads owner, key, shown value, then reason.
    QSchedulerItems::log(m_app, QStringLiteral("%1: stored %2 %3 %4").arg(m_owner, key, shown(value), reason));
}
