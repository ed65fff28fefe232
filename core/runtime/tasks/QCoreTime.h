#pragma once

#include <QtGlobal>

class QDateTime;

// Conversions between milliseconds since 1970 (UTC) and the recording
// servers' file times: 100-ns ticks since 1601-01-01 in local time.
//
// The local zone is the process's, as Qt's local time has it. The offsets
// found are kept per thread and quarter hour, so converting a frame's time
// reads no zone file: a change of TZ is honoured at the next conversion, a
// new system zone file within a minute. A wall-clock time that falls twice
// (the hour the clocks go back) converts to either of its two moments.
namespace QCoreTime {

// Milliseconds between 1601-01-01 and 1970-01-01.
constexpr qint64 kFileTimeEpochOffsetMsecs = 11644473600000LL;

QDateTime dateTimeFromMsecs(qint64 ms);
qint64 utcToLocalMsecs(qint64 ms);
qint64 localToUtcMsecs(qint64 ms);
qint64 fileTimeToMsecs(qint64 fileTime);
qint64 msecsToFileTime(qint64 ms);

} // namespace QCoreTime
