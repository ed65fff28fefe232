/*
 * Builds the records that the archive and map connections send. Each is a zero-filled QByteArray
 * of fixed size, with little-endian fields written at fixed offsets.
 */
#include "QOvraArchiveRecords.h"

#include "QOvraRecords.h"

#include <QString>
#include <QtEndian>

namespace QOvraArchiveRecords {

namespace {

// 1500 map slots, with the top bit that the server expects.
constexpr quint32 kMapSlotsWord = 0x800005DCu;

// The offset plus 4 (plus 8 in putI64) must lie within the record, which each builder sizes first.
void putI32(QByteArray& record, int offset, qint32 value)
{
    qToLittleEndian<qint32>(value, record.data() + offset);
}

void putI64(QByteArray& record, int offset, qint64 value)
{
    qToLittleEndian<qint64>(value, record.data() + offset);
}

} // namespace

QByteArray startRecord()
{
    // Bytes 0 to 3 hold 1, and bytes 4 to 7 stay 0.
    QByteArray record(8, '\0');
    putI32(record, 0, 1);
    return record;
}

QByteArray refreshRecord()
{
    return QByteArray(4, '\0');
}

QByteArray seekRecord(qint64 fileTime, quint32 cameraMask, qint32 selector, qint32 requestId)
{
    // The file time sits at 0, the camera mask at 8, the selector at 12 and the request id at 16;
    // bytes 20 to 23 stay zero.
    QByteArray record(24, '\0');
    putI64(record, 0, fileTime);
    qToLittleEndian<quint32>(cameraMask, record.data() + 8);
    putI32(record, 12, selector);
    putI32(record, 16, requestId);
    return record;
}

QByteArray getFramesRecord(qint32 count, qint32 requestId)
{
    // Bytes 4 to 7 stay zero between the count and the request id.
    QByteArray record(12, '\0');
    putI32(record, 0, count);
    putI32(record, 8, requestId);
    return record;
}

QByteArray mapLoginRecord(const QString& login, const QString& password)
{
    QByteArray record = QOvraRecords::loginRecord(login, password);
    // The common login record, with its last byte replaced by the map login flags.
    record[record.size() - 1] = char(kMapLoginFlags);
    return record;
}

QByteArray mapStartRecord()
{
    return QByteArray(1, char(1));
}

QByteArray mapRequestRecord(qint64 beginFileTime, qint64 endFileTime)
{
    QByteArray record(20, '\0');
    qToLittleEndian<quint32>(kMapSlotsWord, record.data());
    putI64(record, 4, beginFileTime);
    putI64(record, 12, endFileTime);
    return record;
}

} // namespace QOvraArchiveRecords
