#pragma once

#include <QList>
#include <QtGlobal>

class IfFrame;

// Media frames waiting for their consumer, oldest first, one reference each.
// When playback falls behind, the whole backlog goes: a frame more than
// 500 ms of frame time after the oldest one, or a frame arriving when 64
// wait already (frame times come from servers and may never advance), empties
// the queue before it is appended. A status frame whose frameType is set (its
// format neither video nor audio) never empties it. Not locked: its owner
// locks around every call.
class QFrameQueue
{
    Q_DISABLE_COPY(QFrameQueue)

public:
    static constexpr qint64 kDropThresholdMsecs = 500;
    static constexpr int kMaxFrames = 64;

    QFrameQueue();
    virtual ~QFrameQueue();

    // Appends the frame with a reference of its own; a null frame is ignored.
    void enqueue(IfFrame* frame);
    // False when empty. Otherwise removes the oldest frame: with `out` the
    // caller gets it with its reference and true; without, it is released
    // and the answer is false.
    bool dequeue(IfFrame** out);

    // Releases every frame.
    void clear();
    // Exchanges the contents, so an owner can release frames outside its lock.
    void swap(QFrameQueue& other);

    int size() const { return m_frames.size(); }
    bool isEmpty() const { return m_frames.isEmpty(); }

private:
    QList<IfFrame*> m_frames;
    const qint64 m_dropThreshold = kDropThresholdMsecs;
};
