/*
 * Checks a map reply and expands it into three per-slot camera mask lists and four file times,
 * then turns one camera's bits into one colour per slot. parse reads the header fields at fixed
 * little-endian offsets and refuses any count or length that the packet does not back. It also
 * totals each run-length list before expanding it, so colours and the accessors only see lists
 * that passed those checks.
 */
#include "QOvraMapReply.h"

#include "QOvraPackets.h"

#include <QtEndian>

namespace {

constexpr int kCountsOffset = 32;
constexpr int kLengthOffset = 44;
constexpr int kFlagsOffset = 48;
constexpr quint32 kUseFlag = 0x80000000u;

// How many values a run-length list asks for, up to the first run that
// reaches beyond the list (where expansion ends). Nothing is allocated, so
// an absurd count is found before it costs memory.
qint64 requestedValues(const QVector<qint32>& words)
{
    qint64 total = 0;
    int i = 0;
    while (i < words.size()) {
        // A negative word n repeats the next word (n without its top bit) times; a positive n is
        // followed by n literal words; zero adds nothing. For {-3, 7, 2, 4, 5} that is three 7s,
        // then 4 and 5, for a total of 5.
        const qint32 n = words[i++];
        if (n < 0) {
            if (i >= words.size())
                break;
            ++i;
            total += qint64(quint32(n) & 0x7fffffffu);
        } else if (n > 0) {
            if (qint64(i) + n > words.size())
                break;
            i += n;
            total += n;
        }
    }
    return total;
}

QVector<qint32> readWords(const uchar* data, int count)
{
    QVector<qint32> words(count);
    for (int i = 0; i < count; ++i)
        words[i] = qFromLittleEndian<qint32>(data + 4 * i);
    return words;
}

} // namespace

bool QOvraMapReply::parse(const uchar* data, quint32 length, QString* error)
{
    if (!data || length < quint32(kHeaderSize)) {
        *error = QStringLiteral("map reply of %1 bytes is shorter than its header").arg(length);
        return false;
    }
    if (!(qFromLittleEndian<quint32>(data + kFlagsOffset) & kUseFlag)) {
        error->clear();
        return false;
    }
    const qint32 counts[3] = {qFromLittleEndian<qint32>(data + kCountsOffset),
                              qFromLittleEndian<qint32>(data + kCountsOffset + 4),
                              qFromLittleEndian<qint32>(data + kCountsOffset + 8)};
    const qint32 arrayBytes = qFromLittleEndian<qint32>(data + kLengthOffset);
    // The comparison runs in 64 bits, so neither the subtraction nor a huge announced size can
    // wrap.
    if (arrayBytes < 0 || quint64(length) - quint64(kHeaderSize) < quint64(arrayBytes)) {
        *error = QStringLiteral("map reply of %1 bytes announces %2 bytes of lists").arg(length).arg(arrayBytes);
        return false;
    }
    const qint64 words = qint64(counts[0]) + counts[1] + counts[2];
    // The three counts times 4 fit in arrayBytes, so readWords below never reads past the packet.
    if (counts[0] < 0 || counts[1] < 0 || counts[2] < 0 || words * 4 > arrayBytes) {
        *error = QStringLiteral("map reply word counts %1, %2, %3 do not fit %4 bytes")
                     .arg(counts[0]).arg(counts[1]).arg(counts[2]).arg(arrayBytes);
        return false;
    }

    QVector<qint32>* lists[3] = {&m_recorded, &m_alarm, &m_motion};
    const uchar* position = data + kHeaderSize;
    for (int k = 0; k < 3; ++k) {
        const QVector<qint32> in = readWords(position, counts[k]);
        position += 4 * qint64(counts[k]);
        const qint64 wanted = requestedValues(in);
        // requestedValues stops at the same overreaching run as expandRunLengths, so a total
        // within kMaxSlots means the expansion cannot reach its limit.
        if (wanted > kMaxSlots) {
            *error = QStringLiteral("map reply list %1 expands to %2 slots, more than %3")
                         .arg(k + 1).arg(wanted).arg(kMaxSlots);
            return false;
        }
        lists[k]->clear();
        // A run that reaches beyond its list ends the expansion; what came
        // before it stays.
        QOvraPackets::expandRunLengths(in, *lists[k], kMaxSlots);
    }
    // The four times are the header's first 32 bytes, ahead of the counts at offset 32.
    for (int i = 0; i < 4; ++i)
        m_times[i] = qFromLittleEndian<qint64>(data + 8 * i);
    error->clear();
    return true;
}

QVector<int> QOvraMapReply::colours(int camera) const
{
    QVector<int> values(m_recorded.size());
    // A camera out of range gets one zero per slot, not kColourNone.
    if (camera < 0 || camera > 31)
        return values;
    // Alarm wins over motion, and motion over recorded. Camera 3 uses bit 8, so a slot whose alarm
    // word has 0x8 set is kColourAlarm whatever the other lists hold.
    const quint32 bit = 1u << camera;
    for (int m = 0; m < m_recorded.size(); ++m) {
        quint32 colour = kColourNone;
        if (m < m_alarm.size() && (quint32(m_alarm[m]) & bit))
            colour = kColourAlarm;
        else if (m < m_motion.size() && (quint32(m_motion[m]) & bit))
            colour = kColourMotion;
        else if (quint32(m_recorded[m]) & bit)
            colour = kColourRecorded;
        values[m] = int(colour);
    }
    return values;
}
