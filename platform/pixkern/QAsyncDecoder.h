#pragma once

#include "IfFrame.h"
#include "IfMediaObjectAsync.h"
#include "PixkernExport.h"
#include "QCoreRefCounted.h"
#include "QIfPtr.h"

#include <QMutex>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <memory>

class IfFrameAllocator;
class IfTaskQueue;
class QThread;
class QCodecDecoder;

// An asynchronous decoder. `process` queues a frame and returns at once; a
// task on the given queue decodes the queued frames one at a time, so they
// reach the sink's `process` in order even on a pool of many threads.
// Coded video (formats 1, 2 and 5) is decoded into YUV 4:2:0 frames of the
// allocator; text and audio frames pass through unchanged, in their place.
//
// The decoder never builds up latency: with more than a few coded frames
// waiting it drops the oldest ones up to the newest key frame, or all
// waiting delta frames and every following one up to the next key frame.
// Nor does it build up memory: whatever waits beyond MaxWaiting frames or
// MaxWaitingBytes bytes (stream headers, text and audio too) goes, oldest
// first, the newest always staying; pictures that refer to a coded frame
// that went are not decoded.
// Decoded pictures larger than the requested size are scaled down to it on
// the task's thread (see QCodecDecoder::scaledSize); a new size applies from
// the next picture decoded, and may be set from any thread.
//
// After `cancel` nothing more is decoded or delivered, the sink is released
// and `process` refuses frames; a frame being handed to the sink when
// `cancel` is called has reached it by the time `cancel` returns.
class PIXKERN_EXPORT QAsyncDecoder final : public QCoreRefCounted<IfMediaObjectAsync>
{
    Q_DISABLE_COPY(QAsyncDecoder)

public:
    // Coded frames that may wait for the decoder.
    static constexpr int MaxBacklog = 4;
    // Frames of any kind that may wait, and their bytes.
    static constexpr int MaxWaiting = 16;
    static constexpr qint64 MaxWaitingBytes = 4 * 1024 * 1024;

    QAsyncDecoder(IfFrameAllocator* allocator, IfTaskQueue* queue, IfMediaObjectAsync* sink);

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    // False for a null frame, a format it does not take, after cancel, or
    // when the queue refuses work. A delta frame dropped while the decoder
    // waits for a key frame counts as taken.
    bool process(IfFrame* frame) override;
    void cancel() override;
    // 0 or less on either side: pictures as decoded.
    void setRequestedSize(int width, int height);
    // Called on the decoding thread with a picture's size as coded, before
    // the sink takes the picture (scaled or not). Set before the first frame.
    using PictureSizeCallback = std::function<void(int width, int height)>;
    void setPictureSizeCallback(PictureSizeCallback callback);

    virtual bool _query(const Uuid& id, void** out);

private:
    class Task;

    struct Waiting
    {
        QIfPtr<IfFrame> frame;
        // A coded frame's kind; pass-through frames count as headers.
        int kind = 0;
        bool coded = false;
    };

    ~QAsyncDecoder() override;

    // The work of one task: one waiting frame.
    void run();
    // Drops what exceeds the backlog; under the lock.
    void limitBacklog(std::deque<Waiting>* dropped);
    void limitPictures(std::deque<Waiting>* dropped);
    void limitWaiting(std::deque<Waiting>* dropped);
    // After cancel, once no task runs: lets go of the sink and the codec.
    void releaseAfterCancel();

    IfTaskQueue* m_queue;
    QMutex m_mutex;
    std::deque<Waiting> m_waiting;
    // A task is queued or running; only one at a time.
    bool m_scheduled = false;
    bool m_cancelled = false;
    // The thread handing a frame to the sink, if any; cancel waits for it.
    QThread* m_deliveringThread = nullptr;
    QWaitCondition m_delivered;
    bool m_waitForKey = true;
    int m_lastFormat = 0;
    PictureSizeCallback m_pictureSize;
    int m_requestedWidth = 0;
    int m_requestedHeight = 0;
    QIfPtr<IfMediaObjectAsync> m_sink;
    // Used only by the one running task (or once no task can run).
    std::unique_ptr<QCodecDecoder> m_codec;
};
