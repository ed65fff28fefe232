#pragma once

#include "IfFrame.h"
#include "QCoreCallbackQueuedBase.h"
#include "QFrameQueue.h"
#include "QIfPtr.h"

#include <type_traits>

// Keeps each notified frame in its frame queue and posts itself to the
// owner's queue; each run there takes the oldest kept frame and calls
// member(frame, arg). When the consumer falls behind, the frame queue drops
// its backlog, and the runs posted for the dropped frames find nothing. A
// notification whose object is no frame is neither kept nor posted.
template <class T, class Arg = int>
class QCoreCallbackQueuedFrame final : public QCoreCallbackQueuedBase
{
public:
    using MemberArg = void (T::*)(IfFrame*, Arg);

    QCoreCallbackQueuedFrame(IfNotify* notifier, T* owner, MemberArg member, IfTaskQueue* queue, Arg arg)
        : QCoreCallbackQueuedBase(notifier, queue), m_owner(owner), m_memberArg(member), m_arg(arg)
    {
        subscribe();
    }

    void call(int, IfUnknownObject* object, void*, int) override
    {
        const auto frame = QIfPtr<IfFrame>::queryFrom(object);
        if (!frame)
            return;
        {
            QMutexLocker lock(&m_mutex);
            // Once disconnected nothing is kept, so nothing is posted either.
            if (!m_owner)
                return;
            m_frames.enqueue(frame.get());
        }
        post();
    }

    void execute() override
    {
        T* owner;
        IfFrame* taken = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            owner = m_owner;
            if (!m_frames.dequeue(&taken))
                return;
        }
        if (owner && m_memberArg)
            (owner->*m_memberArg)(taken, m_arg);
        taken->decRef();
    }

    void disconnect() override
    {
        QFrameQueue dropped;
        {
            QMutexLocker lock(&m_mutex);
            m_owner = nullptr;
            m_frames.swap(dropped);
        }
        // `dropped` releases the frames outside the mutex.
        unsubscribe();
    }

private:
    T* m_owner;
    MemberArg m_memberArg = nullptr;
    std::decay_t<Arg> m_arg{};
    QFrameQueue m_frames;
};
