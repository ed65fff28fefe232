#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

// A map reply of the recording server (record 17), read and expanded: the
// range and the span it covers, and per time slot three camera masks (bit i
// = camera i): recorded at all, alarm recording, motion recording.
//
// The reply is outside input. Its word counts are checked against the
// packet before anything is read, and each list may expand to at most
// kMaxSlots values, so a peer's count of two billion costs nothing.
class QOvraMapReply
{
public:
    static constexpr int kHeaderSize = 56;
    // A few times the 1500 slots that the client asks for.
    static constexpr int kMaxSlots = 4 * 1500;

    // The colours of a slot, by what the lists say of its camera.
    static constexpr quint32 kColourAlarm = 0xFFFF0000u;
    static constexpr quint32 kColourMotion = 0xFFFFFF00u;
    static constexpr quint32 kColourRecorded = 0xFF00FF00u;
    static constexpr quint32 kColourNone = 0xFF0000FFu;

    // False, with the reason in `error` when it is worth a log line, for a
    // reply that is not to be used: without the top bit of its flags (no
    // reason), shorter than its header and arrays, with word counts that do
    // not fit its arrays, or with a list that expands beyond kMaxSlots.
    bool parse(const uchar* data, quint32 length, QString* error);

    // File times as the reply carries them.
    qint64 rangeBegin() const { return m_times[0]; }
    qint64 rangeEnd() const { return m_times[1]; }
    qint64 spanBegin() const { return m_times[2]; }
    qint64 spanEnd() const { return m_times[3]; }
    // The number of slots: the expanded length of the first list.
    int slotCount() const { return m_recorded.size(); }
    // One colour per slot for `camera` (0..31); slots that the second or
    // third list leaves out count as clear.
    QVector<int> colours(int camera) const;

private:
    qint64 m_times[4] = {};
    QVector<qint32> m_recorded;
    QVector<qint32> m_alarm;
    QVector<qint32> m_motion;
};
