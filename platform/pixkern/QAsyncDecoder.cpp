#include "QAsyncDecoder.h"

#include "IfFrameMeta.h"
#include "IfTask.h"
#include "IfTaskQueue.h"
#include "QCodecDecoder.h"
#include "QCodedFrame.h"
#include "QueryAnswer.h"

#include <QThread>

#include <vector>

// The task that decodes one waiting frame; it keeps the decoder alive.
class QAsyncDecoder::Task final : public QCoreRefCounted<IfTask>
{
public:
    explicit Task(QAsyncDecoder* decoder) : m_decoder(decoder) {}

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    void execute() override { m_decoder->run(); }

    virtual bool _query(const Uuid& id, void** out)
    {
        if (!out)
            return false;
        if (id == IfUnknownObject::IID || id == IfTask::IID)
            return QueryAnswer::giveCounted<IfTask>(out, this);
        return QueryAnswer::refuse(out);
    }

private:
    QIfPtr<QAsyncDecoder> m_decoder;
};

QAsyncDecoder::QAsyncDecoder(IfFrameAllocator* allocator, IfTaskQueue* queue, IfMediaObjectAsync* sink)
    : m_queue(queue)
    , m_sink(sink)
    , m_codec(std::make_unique<QCodecDecoder>(allocator))
{
}

QAsyncDecoder::~QAsyncDecoder() = default;

bool QAsyncDecoder::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownObject::IID || id == IfMediaObjectAsync::IID)
        return QueryAnswer::giveCounted<IfMediaObjectAsync>(out, this);
    return QueryAnswer::refuse(out);
}

bool QAsyncDecoder::process(IfFrame* frame)
{
    if (!frame || !m_queue)
        return false;
    const int format = frame->meta()->format();
    const bool coded = QCodedFrame::isCoded(format);
    if (!coded && format != IfFrameMeta::FormatText && format != IfFrameMeta::FormatAudio)
        return false;
    int kind = QCodedFrame::Header;
    if (coded)
        kind = QCodedFrame::classify(format, frame->data(), QCodedFrame::bitstreamSize(frame));

    // Released after the lock: the last reference of a frame may go there.
    std::deque<Waiting> dropped;
    bool post = false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_cancelled)
            return false;
        if (coded) {
            if (format != m_lastFormat) {
                // A new stream (the codec is opened again) starts with a key
                // frame.
                m_lastFormat = format;
                m_waitForKey = true;
            }
            if (m_waitForKey) {
                if (kind == QCodedFrame::Delta)
                    return true;
                if (kind == QCodedFrame::Key)
                    m_waitForKey = false;
            }
        }
        m_waiting.push_back({QIfPtr<IfFrame>(frame), kind, coded});
        limitBacklog(&dropped);
        if (!m_scheduled) {
            m_scheduled = true;
            post = true;
        }
    }
    if (post) {
        QIfPtr<Task> task(new Task(this));
        if (!m_queue->post(task.get())) {
            QMutexLocker lock(&m_mutex);
            m_scheduled = false;
            for (auto& waiting : m_waiting)
                dropped.push_back(std::move(waiting));
            m_waiting.clear();
            return false;
        }
    }
    return true;
}

void QAsyncDecoder::limitBacklog(std::deque<Waiting>* dropped)
{
    limitPictures(dropped);
    limitWaiting(dropped);
}

void QAsyncDecoder::limitPictures(std::deque<Waiting>* dropped)
{
    auto codedCount = [this] {
        int count = 0;
        for (const Waiting& waiting : m_waiting)
            count += waiting.coded && waiting.kind != QCodedFrame::Header ? 1 : 0;
        return count;
    };
    if (codedCount() <= MaxBacklog)
        return;
    // The newest key frame restarts the picture: everything coded before it
    // can go (stream headers stay, they configure what follows).
    int newestKey = -1;
    for (int i = static_cast<int>(m_waiting.size()) - 1; i >= 0; --i) {
        if (m_waiting[i].coded && m_waiting[i].kind == QCodedFrame::Key) {
            newestKey = i;
            break;
        }
    }
    std::deque<Waiting> kept;
    for (int i = 0; i < static_cast<int>(m_waiting.size()); ++i) {
        Waiting& waiting = m_waiting[i];
        const bool picture = waiting.coded && waiting.kind != QCodedFrame::Header;
        if (picture && i < newestKey)
            dropped->push_back(std::move(waiting));
        else
            kept.push_back(std::move(waiting));
    }
    m_waiting.swap(kept);
    if (codedCount() <= MaxBacklog)
        return;
    // Still too many: the delta frames would only be decoded late, and
    // without them the following ones cannot be; wait for the next key frame.
    kept.clear();
    for (Waiting& waiting : m_waiting) {
        if (waiting.coded && waiting.kind == QCodedFrame::Delta)
            dropped->push_back(std::move(waiting));
        else
            kept.push_back(std::move(waiting));
    }
    m_waiting.swap(kept);
    m_waitForKey = true;
}

void QAsyncDecoder::limitWaiting(std::deque<Waiting>* dropped)
{
    qint64 bytes = 0;
    for (const Waiting& waiting : m_waiting)
        bytes += waiting.frame->size();
    bool lostCoded = false;
    while (m_waiting.size() > 1 && (m_waiting.size() > size_t(MaxWaiting) || bytes > MaxWaitingBytes)) {
        Waiting& oldest = m_waiting.front();
        bytes -= oldest.frame->size();
        lostCoded = lostCoded || oldest.coded;
        dropped->push_back(std::move(oldest));
        m_waiting.pop_front();
    }
    if (!lostCoded)
        return;
    // What went may be what the waiting delta frames refer to: they go too,
    // up to the next key frame, and when none waits the decoder waits for it.
    std::deque<Waiting> kept;
    bool key = false;
    for (Waiting& waiting : m_waiting) {
        key = key || (waiting.coded && waiting.kind == QCodedFrame::Key);
        if (!key && waiting.coded && waiting.kind == QCodedFrame::Delta)
            dropped->push_back(std::move(waiting));
        else
            kept.push_back(std::move(waiting));
    }
    m_waiting.swap(kept);
    if (!key)
        m_waitForKey = true;
}

void QAsyncDecoder::run()
{
    Waiting item;
    int requestedWidth = 0;
    int requestedHeight = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (m_cancelled || m_waiting.empty()) {
            m_scheduled = false;
            const bool cancelled = m_cancelled;
            lock.unlock();
            if (cancelled)
                releaseAfterCancel();
            return;
        }
        item = std::move(m_waiting.front());
        m_waiting.pop_front();
        requestedWidth = m_requestedWidth;
        requestedHeight = m_requestedHeight;
    }

    std::vector<IfFrame*> frames;
    int codedWidth = 0;
    int codedHeight = 0;
    if (item.coded) {
        m_codec->setRequestedSize(requestedWidth, requestedHeight);
        m_codec->decode(item.frame.get(), &frames);
        m_codec->lastPictureSize(&codedWidth, &codedHeight);
    } else {
        item.frame->incRef();
        frames.push_back(item.frame.get());
    }
    item.frame.reset();
    for (IfFrame* frame : frames) {
        QIfPtr<IfMediaObjectAsync> sink;
        PictureSizeCallback pictureSize;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_cancelled && m_sink) {
                sink = m_sink;
                if (item.coded && codedWidth > 0)
                    pictureSize = m_pictureSize;
                // cancel waits for this delivery: nothing reaches the sink
                // once cancel has returned.
                m_deliveringThread = QThread::currentThread();
            }
        }
        if (sink && pictureSize)
            pictureSize(codedWidth, codedHeight);
        if (sink) {
            sink->process(frame);
            QMutexLocker lock(&m_mutex);
            m_deliveringThread = nullptr;
            m_delivered.wakeAll();
        }
        frame->decRef();
    }

    bool again = false;
    bool cancelled = false;
    {
        QMutexLocker lock(&m_mutex);
        cancelled = m_cancelled;
        again = !cancelled && !m_waiting.empty();
        if (!again)
            m_scheduled = false;
    }
    if (again) {
        // One frame per task: decoders of other streams on the same pool get
        // their turn in between.
        QIfPtr<Task> task(new Task(this));
        if (!m_queue->post(task.get())) {
            std::deque<Waiting> dropped;
            QMutexLocker lock(&m_mutex);
            m_scheduled = false;
            dropped.swap(m_waiting);
            lock.unlock();
        }
    } else if (cancelled) {
        releaseAfterCancel();
    }
}

void QAsyncDecoder::setPictureSizeCallback(PictureSizeCallback callback)
{
    QMutexLocker lock(&m_mutex);
    m_pictureSize = std::move(callback);
}

void QAsyncDecoder::setRequestedSize(int width, int height)
{
    QMutexLocker lock(&m_mutex);
    m_requestedWidth = width;
    m_requestedHeight = height;
}

void QAsyncDecoder::cancel()
{
    std::deque<Waiting> dropped;
    bool release = false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_cancelled)
            return;
        m_cancelled = true;
        dropped.swap(m_waiting);
        // A frame on its way to the sink lands first (unless the sink itself
        // cancels, from inside that delivery).
        while (m_deliveringThread && m_deliveringThread != QThread::currentThread())
            m_delivered.wait(&m_mutex);
        // A running task lets go of the sink and the codec when it ends.
        release = !m_scheduled;
    }
    if (release)
        releaseAfterCancel();
}

void QAsyncDecoder::releaseAfterCancel()
{
    std::unique_ptr<QCodecDecoder> codec;
    QIfPtr<IfMediaObjectAsync> sink;
    std::deque<Waiting> waiting;
    QMutexLocker lock(&m_mutex);
    codec = std::move(m_codec);
    sink = std::move(m_sink);
    waiting.swap(m_waiting);
    lock.unlock();
}
