#include "QCoreArchiveMediaStream.h"

#include "IfApp.h"
#include "IfTaskScheduler.h"
#include "QCoreFunctionTask1.h"
#include "QIfPtr.h"

#include <algorithm>

namespace {

constexpr int kBackward = 1;

} // namespace

QCoreArchiveMediaStream::QCoreArchiveMediaStream(IfApp* app)
    : m_app(app)
    , m_function(app ? app->taskScheduler() : nullptr)
{
}

QCoreArchiveMediaStream::~QCoreArchiveMediaStream() = default;

bool QCoreArchiveMediaStream::setObserver(IfMediaStreamObserver* observer)
{
    QMutexLocker lock(&m_mutex);
    if (m_observer)
        return false;
    m_observer = observer;
    return true;
}

bool QCoreArchiveMediaStream::removeObserver(IfMediaStreamObserver* observer)
{
    QMutexLocker lock(&m_mutex);
    if (!m_observer || m_observer != observer)
        return false;
    m_observer = nullptr;
    return true;
}

bool QCoreArchiveMediaStream::hasObserver()
{
    QMutexLocker lock(&m_mutex);
    return m_observer != nullptr;
}

qint64 QCoreArchiveMediaStream::beginTime()
{
    QMutexLocker lock(&m_mutex);
    qint64 result = 0;
    for (auto it = m_members.cbegin(); it != m_members.cend(); ++it) {
        if (!isValidTime(it->nextTime))
            continue;
        const qint64 begin = it.key()->beginTime();
        if (begin > 0 && (result == 0 || begin < result))
            result = begin;
    }
    return result;
}

qint64 QCoreArchiveMediaStream::endTime()
{
    QMutexLocker lock(&m_mutex);
    qint64 result = 0;
    for (auto it = m_members.cbegin(); it != m_members.cend(); ++it) {
        if (!isValidTime(it->nextTime))
            continue;
        const qint64 end = it.key()->endTime();
        if (end > 0 && end > result)
            result = end;
    }
    return result;
}

qint64 QCoreArchiveMediaStream::currentTime()
{
    QMutexLocker lock(&m_mutex);
    return m_currentTime;
}

void QCoreArchiveMediaStream::setMode(int mode)
{
    QMutexLocker lock(&m_mutex);
    if (mode == m_mode)
        return;
    m_mode = mode;
    for (auto it = m_members.cbegin(); it != m_members.cend(); ++it)
        it.key()->setMode(mode);
    rebuildOrder();
}

int QCoreArchiveMediaStream::mode()
{
    QMutexLocker lock(&m_mutex);
    return m_mode;
}

bool QCoreArchiveMediaStream::seek(qint64 time)
{
    QMutexLocker lock(&m_mutex);
    // Every member seeks, even after one has refused: the composite then
    // waits for the ones that did.
    bool result = true;
    for (auto it = m_members.cbegin(); it != m_members.cend(); ++it) {
        if (!it.key()->seek(time))
            result = false;
    }
    m_currentTime = time;
    m_seekPending = true;
    rebuildOrder();
    return result;
}

qint64 QCoreArchiveMediaStream::nextTime()
{
    QMutexLocker lock(&m_mutex);
    return m_nextTime;
}

bool QCoreArchiveMediaStream::step()
{
    QMutexLocker lock(&m_mutex);
    if (!m_currentMember || m_nextTime == kSeeking)
        return false;
    IfMediaStream* member = m_currentMember;
    if (!member->step())
        return false;
    m_currentTime = member->currentTime();
    updateMember(member);
    return true;
}

bool QCoreArchiveMediaStream::onStreamChanged(IfMediaStream* member, qint64 /*nextTime*/)
{
    // No lock here: the member may be notifying from inside a call that this
    // composite makes under its mutex, in any thread. The update re-reads the
    // member on the core task-scheduler thread instead of trusting the value.
    IfTaskQueue* queue = m_function.queue();
    if (!queue)
        return true;
    QIfPtr<IfTask> task(new QCoreFunctionTask1<bool, QCoreArchiveMediaStream, IfMediaStream*>(
        this, &QCoreArchiveMediaStream::updateMemberTask, member));
    queue->post(task.get());
    return true;
}

bool QCoreArchiveMediaStream::addStream(IfMediaStream* member)
{
    if (!member)
        return false;
    QMutexLocker lock(&m_mutex);
    if (m_members.contains(member))
        return false;
    if (!member->setObserver(this))
        return false;
    m_members.insert(member, Snapshot{member->currentTime(), member->nextTime()});
    rebuildOrder();
    return true;
}

bool QCoreArchiveMediaStream::removeStream(IfMediaStream* member)
{
    QMutexLocker lock(&m_mutex);
    if (!m_members.contains(member))
        return false;
    member->removeObserver(this);
    m_members.remove(member);
    rebuildOrder();
    return true;
}

bool QCoreArchiveMediaStream::updateMemberTask(IfMediaStream* member)
{
    QMutexLocker lock(&m_mutex);
    updateMember(member);
    return true;
}

void QCoreArchiveMediaStream::rebuildOrder()
{
    m_order.clear();
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        IfMediaStream* member = it.key();
        it->currentTime = member->currentTime();
        it->nextTime = member->nextTime();
        // A member that has nothing now (-1) is entered too: it holds the
        // composite at -1 until its own next update takes it out.
        if (it->nextTime != kCannotDeliver)
            m_order.insert(it->nextTime, member);
    }
    recompute();
}

void QCoreArchiveMediaStream::updateMember(IfMediaStream* member)
{
    auto it = m_members.find(member);
    if (it == m_members.end())
        return;
    // Whatever entry the member holds goes, the -1 that a rebuild may have
    // entered included; otherwise that stale entry would pin the composite
    // at -1 for good.
    if (it->nextTime != kCannotDeliver)
        m_order.remove(it->nextTime, member);
    it->currentTime = member->currentTime();
    it->nextTime = member->nextTime();
    if (isValidTime(it->nextTime))
        m_order.insert(it->nextTime, member);
    recompute();
}

void QCoreArchiveMediaStream::recompute()
{
    qint64 key = kCannotDeliver;
    IfMediaStream* member = nullptr;
    if (!m_order.isEmpty()) {
        auto first = m_order.cbegin();
        key = first.key();
        member = first.value();
        if (m_mode == kBackward && key > 0) {
            auto last = std::prev(m_order.cend());
            key = last.key();
            member = last.value();
        }
    }

    // A move from one frame time to the next is no news to the observer.
    bool changed = key != m_nextTime && (key <= 0 || m_nextTime <= 0);
    if (m_seekPending && m_nextTime <= 0 && key > 0) {
        // The seek has landed: the player continues from the latest time any
        // member reached.
        qint64 latest = 0;
        for (const Snapshot& snapshot : qAsConst(m_members))
            latest = std::max(latest, snapshot.currentTime);
        m_currentTime = latest;
        m_seekPending = false;
        changed = true;
    }
    m_nextTime = key;
    m_currentMember = member;

    // Called under the mutex, as the last thing, so the observer sees the
    // composite complete and may read it (see the class comment).
    if (changed && m_observer)
        m_observer->onStreamChanged(this, key);
}
