#pragma once

#include "PixkernExport.h"

#include <QMutex>
#include <QtGlobal>

#include <deque>

// Measures the data rate and frame rate of a stream of coded frames over the
// last two seconds. Fed from one thread and read from others.
class PIXKERN_EXPORT QMediaBitrate
{
    Q_DISABLE_COPY(QMediaBitrate)

public:
    // Samples older than this no longer count.
    static constexpr qint64 WindowMsecs = 2000;

    QMediaBitrate();
    ~QMediaBitrate();

    // One coded frame of `bytes` bytes arrived now.
    void onData(int bytes);
    // Bytes per second; 0 while fewer than two frames arrived in the window.
    qint64 bitrate();
    // Frames per second, rounded; 0 while fewer than two frames arrived in
    // the window.
    int fps();

    // The same at a given time of the monotonic millisecond clock.
    void onData(int bytes, qint64 nowMsecs);
    qint64 bitrate(qint64 nowMsecs);
    int fps(qint64 nowMsecs);

    static qint64 now();

private:
    struct Sample
    {
        qint64 time;
        qint64 bytes;
    };

    void expire(qint64 nowMsecs);

    QMutex m_mutex;
    std::deque<Sample> m_samples;
    // Bytes of every sample but the oldest: the data that arrived within the
    // span from the oldest sample to the newest.
    qint64 m_bytesAfterFirst = 0;
};
