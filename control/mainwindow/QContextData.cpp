/*
 * Implements the two-layer context. Each lookup checks the own values first and falls back to the
 * defaults. A setter given an empty window or -1 drops the own value, so the default shows through
 * again, and toHash flattens both layers into one hash. resolveObject rewrites a channel address
 * using the archive mode and player that these lookups yield.
 */
#include "QContextData.h"

#include "ChannelAddress.h"

namespace {

const QString WindowKey = QStringLiteral("window");
const QString WindowNumberKey = QStringLiteral("winnum");
const QString ArchiveModeKey = QStringLiteral("archmode");
const QString ArchiveNumberKey = QStringLiteral("archnum");

enum ArchiveMode { Live = 0, Archive = 1 };

} // namespace

QContextData::QContextData(const QVariantHash& defaults) : m_defaults(defaults) {}

QVariant QContextData::value(const QString& key, const QVariant& defaultValue) const
{
    // An own entry wins over a default of the same key whatever it holds; setValues can bring in
    // any value, not only what the setters allow.
    auto own = m_values.constFind(key);
    if (own != m_values.constEnd())
        return *own;
    return m_defaults.value(key, defaultValue);
}

QString QContextData::window() const
{
    return value(WindowKey, QString()).toString();
}

int QContextData::archiveMode() const
{
    // -1 only when neither layer has the key; a stored value that does not convert to a number
    // reads as 0, which is the live mode.
    return value(ArchiveModeKey, -1).toInt();
}

int QContextData::archiveNumber() const
{
    return value(ArchiveNumberKey, -1).toInt();
}

void QContextData::setWindow(const QString& window)
{
    if (window.isEmpty())
        m_values.remove(WindowKey);
    else
        m_values.insert(WindowKey, window);
}

void QContextData::setWindowNumber(int number)
{
    setOrRemove(WindowNumberKey, number);
}

void QContextData::setArchiveMode(int mode)
{
    setOrRemove(ArchiveModeKey, mode);
}

void QContextData::setArchiveNumber(int number)
{
    setOrRemove(ArchiveNumberKey, number);
}

void QContextData::setDefaults(const QVariantHash& defaults)
{
    m_defaults = defaults;
}

void QContextData::setValues(const QVariantHash& values)
{
    m_values = values;
}

QVariantHash QContextData::toHash() const
{
    // Defaults go in first so that own values overwrite them: for example, defaults {archmode: 0,
    // window: "A"} and own {archmode: 1} give {archmode: 1, window: "A"}.
    QVariantHash result = m_defaults;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

QString QContextData::resolveObject(const QString& object) const
{
    ChannelAddress address;
    // A name that does not parse as a channel address comes back unchanged.
    if (!address.parse(object))
        return object;
    // The mode may come from either layer. For example, archmode 1 with archnum set in neither
    // layer reads -1, and qMax turns that into player 0.
    switch (archiveMode()) {
    case Live:
        // Live channels are all numbered 0: a live name with the archive's
        // number would name a channel nobody feeds.
        address.setArchive(false);
        address.setArchiveNumber(0);
        break;
    case Archive:
        // Unset means the window's default player, the first one.
        address.setArchive(true);
        address.setArchiveNumber(qMax(0, archiveNumber()));
        break;
    default:
        break;
    }
    return address.toString();
}

void QContextData::setOrRemove(const QString& key, int value)
{
    // -1 is the unset marker, so it is never stored; setting it lets the default of that key show
    // through again.
    if (value == -1)
        m_values.remove(key);
    else
        m_values.insert(key, value);
}
