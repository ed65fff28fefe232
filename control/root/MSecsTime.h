#pragma once

#include <QtGlobal>

class QDateTime;
class QString;

// Times as signed 64-bit milliseconds since 1970-01-01T00:00:00 UTC.

qint64 dateTimeToMSecs(const QDateTime& dateTime);
// The local date of the instant in the system locale's short form.
QString msecsToDateString(qint64 ms);
// The local time of day of the instant in the system locale's short form.
QString msecsToTimeString(qint64 ms);
// The instant whose local wall-clock reading is the UTC reading of `ms`:
// the inverse of the task library's local wall-clock conversion.
qint64 fromLocalWallClockMSecs(qint64 ms);
