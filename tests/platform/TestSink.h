#pragma once

#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfMediaObjectAsync.h"
#include "IfTask.h"
#include "QCoreRefCounted.h"
#include "QIfPtr.h"
#include "QueryAnswer.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <vector>

// Collects what a decoder delivers, and notices overlapping deliveries.
class TestSink final : public QCoreRefCounted<IfMediaObjectAsync>
{
public:
    bool query(const Uuid& id, void** out) override
    {
        if (!out)
            return false;
        if (id == IfUnknownObject::IID || id == IfMediaObjectAsync::IID)
            return QueryAnswer::giveCounted<IfMediaObjectAsync>(out, this);
        return QueryAnswer::refuse(out);
    }

    bool process(IfFrame* frame) override
    {
        if (m_beforeTaking)
            m_beforeTaking();
        if (m_inside.exchange(true))
            m_overlapped = true;
        {
            QMutexLocker lock(&m_mutex);
            m_frames.emplace_back(frame);
            m_threads.push_back(QThread::currentThread());
            ++m_delivered;
            m_changed.wakeAll();
        }
        m_inside = false;
        return true;
    }

    void cancel() override {}

    // Waits (up to 30 s) until `count` frames arrived since the sink was
    // made (frames let go with clear count too).
    bool waitFor(size_t count)
    {
        QMutexLocker lock(&m_mutex);
        while (m_delivered < count) {
            if (!m_changed.wait(&m_mutex, 30000))
                return false;
        }
        return true;
    }

    // Waits (up to 30 s) until `frame` arrived.
    bool waitForFrame(IfFrame* frame)
    {
        QMutexLocker lock(&m_mutex);
        while (true) {
            for (const auto& received : m_frames) {
                if (received.get() == frame)
                    return true;
            }
            if (!m_changed.wait(&m_mutex, 30000))
                return false;
        }
    }

    // Frames arrived since the sink was made.
    size_t count()
    {
        QMutexLocker lock(&m_mutex);
        return m_delivered;
    }

    std::vector<QIfPtr<IfFrame>> frames()
    {
        QMutexLocker lock(&m_mutex);
        return m_frames;
    }

    std::vector<QThread*> threads()
    {
        QMutexLocker lock(&m_mutex);
        return m_threads;
    }

    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_frames.clear();
    }

    bool overlapped() const { return m_overlapped; }

    // Runs on the delivering thread before each frame is taken; set before
    // the first frame.
    void setBeforeTaking(std::function<void()> call) { m_beforeTaking = std::move(call); }

private:
    QMutex m_mutex;
    QWaitCondition m_changed;
    std::vector<QIfPtr<IfFrame>> m_frames;
    std::vector<QThread*> m_threads;
    size_t m_delivered = 0;
    std::atomic<bool> m_inside{false};
    std::atomic<bool> m_overlapped{false};
    std::function<void()> m_beforeTaking;
};

// A task that runs a function.
class TestCall final : public QCoreRefCounted<IfTask>
{
public:
    explicit TestCall(std::function<void()> call) : m_call(std::move(call)) {}
    bool query(const Uuid&, void** out) override { return QueryAnswer::refuse(out); }
    void execute() override { m_call(); }

private:
    std::function<void()> m_call;
};
