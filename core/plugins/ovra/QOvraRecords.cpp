/*
 * Builds the byte records sent to the recording server and reads fields from received ones. Each
 * builder makes a zero-filled array of the record's size and writes its fields at fixed offsets in
 * little-endian order, so untouched bytes stay zero. The readers either check a payload's length
 * before reading, or read from a fixedRecord copy whose size the caller picks so that every offset
 * read lies inside it.
 */
#include "QOvraRecords.h"

#include <QtEndian>

#include <cstring>

namespace QOvraRecords {

namespace {

// Each credential field is 30 bytes, with login and password back to back.
constexpr int kCredentialField = 30;
// The copy keeps room for its own zero byte inside 29 bytes.
constexpr int kCredentialChars = 28;

void putCredential(QByteArray& record, int offset, const QString& text)
{
    // Cut to 28 characters before the Latin-1 conversion, so a 40-character login gives 28 bytes
    // and the field's last two bytes stay zero.
    const QByteArray bytes = text.left(kCredentialChars).toLatin1();
    std::memcpy(record.data() + offset, bytes.constData(), size_t(qMin(bytes.size(), kCredentialChars)));
}

void putI32(QByteArray& record, int offset, qint32 value)
{
    qToLittleEndian<qint32>(value, record.data() + offset);
}

} // namespace

// Longer payloads are cut and shorter ones padded with zeros; a null or empty payload gives all
// zeros. Reads at offsets up to size - 4 therefore see defined bytes.
QByteArray fixedRecord(const void* data, quint32 length, int size)
{
    QByteArray record(size, '\0');
    if (data && length > 0)
        std::memcpy(record.data(), data, size_t(qMin<quint32>(length, quint32(size))));
    return record;
}

// No bounds check: offset + 4 must not exceed the record's size, as a fixedRecord of the right
// size ensures.
quint32 readU32(const QByteArray& record, int offset)
{
    return qFromLittleEndian<quint32>(record.constData() + offset);
}

qint32 readI32(const QByteArray& record, int offset)
{
    return qFromLittleEndian<qint32>(record.constData() + offset);
}

QByteArray loginRecord(const QString& login, const QString& password, quint8 flags)
{
    // The record is 61 bytes: login at 0, password at 30 and the flag byte at 60.
    QByteArray record(2 * kCredentialField + 1, '\0');
    putCredential(record, 0, login);
    putCredential(record, kCredentialField, password);
    record[2 * kCredentialField] = char(flags);
    return record;
}

QByteArray eventLoginRecord(const QString& login, const QString& password)
{
    QByteArray record(2 * kCredentialField, '\0');
    putCredential(record, 0, login);
    putCredential(record, kCredentialField, password);
    return record;
}

QByteArray nameRequestRecord(quint8 kind, quint8 index)
{
    QByteArray record(2, '\0');
    record[0] = char(kind);
    record[1] = char(index);
    return record;
}

QByteArray u32Record(quint32 value)
{
    QByteArray record(4, '\0');
    qToLittleEndian<quint32>(value, record.data());
    return record;
}

QByteArray eventStatesRecord(quint32 value)
{
    QByteArray record(12, '\0');
    qToLittleEndian<quint32>(value, record.data());
    return record;
}

QByteArray streamSizeRecord(int camera, int width, int height)
{
    QByteArray record(44, '\0');
    putI32(record, 0, camera);
    putI32(record, 4, width);
    putI32(record, 8, height);
    return record;
}

QByteArray ptzRecord(int camera, int command, double p0, double p1, double p2, double p3, double p4, double p5)
{
    QByteArray record(52, '\0');
    // Camera and command are written as 16 bits each. The six doubles follow as their raw 64-bit
    // patterns at offsets 4, 12, ..., 44, ending at 52.
    qToLittleEndian<quint16>(quint16(camera), record.data());
    qToLittleEndian<quint16>(quint16(command), record.data() + 2);
    const double params[6] = {p0, p1, p2, p3, p4, p5};
    for (int i = 0; i < 6; ++i) {
        quint64 bits = 0;
        static_assert(sizeof(bits) == sizeof(double), "f64 fields");
        std::memcpy(&bits, &params[i], sizeof(bits));
        qToLittleEndian<quint64>(bits, record.data() + 4 + 8 * i);
    }
    return record;
}

QByteArray directStreamRecord(int camera)
{
    QByteArray record(16, '\0');
    putI32(record, 0, camera);
    putI32(record, 4, 1);
    return record;
}

QByteArray frameRateRecord(int camera, int framesPerSecond)
{
    QByteArray record(16, '\0');
    putI32(record, 0, camera);
    putI32(record, 4, framesPerSecond);
    return record;
}

bool checkVideoFrameRecord(const void* data, quint32 length, int* channel)
{
    constexpr quint32 kHeader = 21;
    constexpr int kLengthOffset = 17;
    constexpr int kChannelOffset = 14;
    if (!data || length < kHeader)
        return false;
    const auto* bytes = static_cast<const uchar*>(data);
    const qint32 dataLength = qFromLittleEndian<qint32>(bytes + kLengthOffset);
    // Here length is at least 21, so length - kHeader cannot wrap. A 121-byte record that
    // announces 100 payload bytes passes; one that announces 101 fails.
    if (dataLength < 0 || length - kHeader < quint32(dataLength))
        return false;
    if (bytes[kChannelOffset] >= 32)
        return false;
    if (channel)
        *channel = bytes[kChannelOffset];
    return true;
}

QString loginResultText(qint32 result)
{
    switch (result) {
    case 0: return QStringLiteral("Connected");
    case 1: return QStringLiteral("Access denied");
    case 2: return QStringLiteral("Maximum connection count");
    case 3: return QStringLiteral("Time expired");
    case 4: return QStringLiteral("Time restriction");
    default: return QString();
    }
}

bool readLoginResult(const void* data, quint32 length, qint32* result)
{
    // Needs the whole 68-byte reply; the result is the signed word at offset 28.
    if (!data || length < quint32(kLoginReplySize))
        return false;
    if (result)
        *result = qFromLittleEndian<qint32>(static_cast<const uchar*>(data) + kReplyResult);
    return true;
}

QString invalidLoginReplyText()
{
    return QStringLiteral("Invalid login reply");
}

QByteArray setOutputRecord(quint8 output, bool on)
{
    QByteArray record(2, '\0');
    record[0] = char(output);
    record[1] = char(on ? 1 : 0);
    return record;
}

QByteArray cameraQualityRecord(int camera, int keyQuality, int deltaQuality, int frameRate)
{
    QByteArray record(16, '\0');
    putI32(record, 0, camera);
    putI32(record, 4, keyQuality);
    putI32(record, 8, deltaQuality);
    putI32(record, 12, frameRate);
    return record;
}

QByteArray cameraCodecRecord(int camera, int codec)
{
    QByteArray record(16, '\0');
    putI32(record, 0, camera);
    putI32(record, 4, codec);
    return record;
}

QByteArray audioRequestRecord(int channel)
{
    QByteArray record(12, '\0');
    // Channels outside 0..31 give an empty mask instead of shifting past 32 bits; channel 5 gives
    // 32.
    qToLittleEndian<quint32>(channel >= 0 && channel < 32 ? 1u << channel : 0u, record.data());
    return record;
}

} // namespace QOvraRecords
