#pragma once

#include <QString>

// The dotted name of a live or archive channel object:
// kind.live.0.device.index or kind.arch.number.device.index, where the
// device name is itself two dotted parts (such as "ovra.001"). Core names
// its channel objects this way and the control reads the names back, so
// both go through this one record.
class ChannelAddress
{
public:
    ChannelAddress() = default;
    // Empty fields, then parse(text); the outcome is left to isValid().
    explicit ChannelAddress(const QString& text);
    ChannelAddress(const QString& kind, bool archive, int archiveNumber, const QString& deviceId, int index);

    // Reads a six-part name. Any other count of parts leaves the fields
    // reset; a part that is no decimal number reads as 0. True when the
    // result is valid.
    bool parse(const QString& text);
    QString toString() const;
    // Kind and device id not empty, archive number and index not negative.
    bool isValid() const;

    const QString& kind() const { return m_kind; }
    bool isArchive() const { return m_archive; }
    int archiveNumber() const { return m_archiveNumber; }
    const QString& deviceId() const { return m_deviceId; }
    int index() const { return m_index; }

    void setKind(const QString& kind) { m_kind = kind; }
    void setArchive(bool archive) { m_archive = archive; }
    void setArchiveNumber(int number) { m_archiveNumber = number; }
    void setDeviceId(const QString& deviceId) { m_deviceId = deviceId; }
    void setIndex(int index) { m_index = index; }

private:
    QString m_kind;
    int m_index = 0;
    bool m_archive = false;
    int m_archiveNumber = 0;
    QString m_deviceId;
};
