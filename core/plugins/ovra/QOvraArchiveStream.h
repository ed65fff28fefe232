#pragma once

#include "IfMediaStream.h"
#include "IfObjectProxy.h"
#include "QCoreTask.h"
#include "QIfPtr.h"

#include <QBitArray>
#include <QMutex>
#include <QString>

#include <deque>

class IfFrame;
class QOvraArchive;

// The recorded frames of one camera stream index of a recording server, as
// a member of the archive reader's primary composite: buffers the frames its
// archive connection receives, answers the player's seeks and steps and
// hands each frame it steps over to the archive channel of the frame's
// camera. Only forward play is served.
//
// Seeks and frame requests travel to the connection on the network thread as
// messages through the connection's object proxy, so the stream never
// touches the socket. Flow control keeps the buffer between about one and
// four seconds of video: 99-frame requests while it is short, single frames
// while it is long.
//
// Called by the composite from the player's side and by the connection on
// the network thread; a recursive mutex guards every field, and the observer
// is called while it is held (the composite only posts a task then).
class QOvraArchiveStream final : public IfMediaStream
{
    Q_DISABLE_COPY(QOvraArchiveStream)

public:
    static constexpr qint64 kReseekDelayMs = 500;
    static constexpr int kFastCount = 99;
    static constexpr int kSlowCount = 1;
    // A fast request goes out only while fewer frames than this are expected.
    static constexpr int kCreditLow = 49;
    static constexpr qint64 kShortSpanMs = 1000;
    static constexpr qint64 kLongSpanMs = 4000;
    static constexpr int kLongFrames = 4;

    // `proxyName` names the object proxy of the stream's connection.
    QOvraArchiveStream(QOvraArchive* archive, int streamIndex, const QString& proxyName);
    ~QOvraArchiveStream();

    bool setObserver(IfMediaStreamObserver* observer) override;
    bool removeObserver(IfMediaStreamObserver* observer) override;
    bool hasObserver() override;
    qint64 beginTime() override;
    qint64 endTime() override;
    qint64 currentTime() override;
    void setMode(int mode) override;
    int mode() override;
    bool seek(qint64 time) override;
    qint64 nextTime() override;
    bool step() override;
    // The recorded range the server reported.
    virtual void setRange(qint64 begin, qint64 end);

    // From the connection and the archive object, on the network thread.
    void setCameraActive(int camera, bool active);
    void setConnected(bool connected);
    // Nothing can be delivered until the next buffered frame or seek.
    void invalidate();
    void seekDone(qint32 requestId);
    // A frame of the reply to `requestId`, the `frameNumber`th of it; the
    // stream takes its own reference when it keeps the frame.
    void frameArrived(qint32 requestId, IfFrame* frame, int frameNumber);

private:
    // All with the mutex held.
    void setNextTime(qint64 time);
    void reset();
    void clearBuffer();
    bool bufferShort() const;
    bool bufferLong() const;
    void requestSlow();
    void requestFast();
    void request(int count);
    void deliver(IfFrame* frame);
    qint32 requestId() const;

    // The re-seek task, on the network thread.
    void reseek();

    QMutex m_mutex{QMutex::Recursive};
    bool m_seekPending = false;
    const int m_streamIndex;
    bool m_noChannels = true;
    bool m_connected = false;
    quint16 m_seekNumber = 0;
    quint16 m_requestNumber = 0;
    qint64 m_seekTarget = 0;
    qint64 m_currentTime = 0;
    qint64 m_nextTime = kCannotDeliver;
    qint64 m_begin = 0;
    qint64 m_end = 0;
    QBitArray m_cameras{32};
    int m_mode = 0;
    int m_credit = 0;
    int m_lastRequestCount = 0;
    QOvraArchive* m_archive;
    // Oldest first, one reference each.
    std::deque<QIfPtr<IfFrame>> m_buffer;
    IfMediaStreamObserver* m_observer = nullptr;
    QIfPtr<IfObjectProxy> m_proxy;
    QCoreTask m_reseekTask;
    bool m_reseekScheduled = false;
};
