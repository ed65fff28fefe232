/*
 * Converts between a channel's dotted name and its fields: parse resets the fields, splits the
 * text and fills them, toString joins them back, and isValid judges the result of either.
 */
#include "ChannelAddress.h"

#include <QStringList>

namespace {

constexpr int kPartCount = 6;

// Any text that is no decimal int, an empty part included, gives 0, which still passes isValid as
// an archive number or index.
int decimal(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

ChannelAddress::ChannelAddress(const QString& text)
{
    parse(text);
}

ChannelAddress::ChannelAddress(const QString& kind, bool archive, int archiveNumber, const QString& deviceId, int index)
    : m_kind(kind)
    , m_index(index)
    , m_archive(archive)
    , m_archiveNumber(archiveNumber)
    , m_deviceId(deviceId)
{
}

bool ChannelAddress::parse(const QString& text)
{
    *this = ChannelAddress();
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != kPartCount)
        return false;
    m_kind = parts.at(0);
    // Any second part other than "arch" reads as live rather than as an error.
    m_archive = parts.at(1) == QLatin1String("arch");
    m_archiveNumber = decimal(parts.at(2));
    // The device id spans two parts, so "cam.live.0.ovra.001.2" gives device "ovra.001" and index
    // 2.
    m_deviceId = parts.at(3) + QLatin1Char('.') + parts.at(4);
    m_index = decimal(parts.at(5));
    return isValid();
}

QString ChannelAddress::toString() const
{
    return m_kind + QLatin1Char('.')
        + (m_archive ? QLatin1String("arch") : QLatin1String("live")) + QLatin1Char('.')
        + QString::number(m_archiveNumber) + QLatin1Char('.')
        + m_deviceId + QLatin1Char('.')
        + QString::number(m_index);
}

bool ChannelAddress::isValid() const
{
    return !m_kind.isEmpty() && m_archiveNumber >= 0 && !m_deviceId.isEmpty() && m_index >= 0;
}
