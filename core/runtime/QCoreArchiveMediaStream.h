#pragma once

#include "IfMediaStream.h"
#include "IfMediaStreamObserver.h"
#include "QCoreFunction.h"

#include <QHash>
#include <QMap>
#include <QMutex>

class IfApp;

// The stream an archive reader hands to its player: merges any number of
// member streams (one per archive connection) into one. Seeks and modes go
// to every member; each step advances the member whose next frame comes
// first (last, backward). It observes its members itself.
//
// Locking. One recursive mutex serialises every public call. The observer is
// called while that mutex is held, from the caller's thread or from the core
// task-scheduler thread; it may read this stream from inside the call (the
// mutex is recursive) but must not wait there for a lock that a caller of
// this stream may hold (see IfMediaStreamObserver). Member notifications take
// no lock in the notifying thread: they become tasks on the core
// task-scheduler thread, so a member may notify while the composite is
// calling into it.
//
// Lifetime: members are removed before their owners delete them; the
// composite itself goes only after the core task-scheduler thread has ended,
// as member updates still queued there refer to it.
class QCoreArchiveMediaStream final : public IfMediaStream, public IfMediaStreamObserver
{
    Q_DISABLE_COPY(QCoreArchiveMediaStream)

public:
    explicit QCoreArchiveMediaStream(IfApp* app);
    // Frees its bookkeeping without calling the members.
    ~QCoreArchiveMediaStream();

    // IfMediaStream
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

    // IfMediaStreamObserver: a member's notification; queues the member's
    // update on the core task-scheduler thread and returns at once.
    bool onStreamChanged(IfMediaStream* member, qint64 nextTime) override;

    // False when the member is already in or refuses the composite as its
    // observer.
    bool addStream(IfMediaStream* member);
    // False when the member is not in; otherwise the member loses the
    // composite as its observer.
    bool removeStream(IfMediaStream* member);

    // The posted part of a member notification, run on the core
    // task-scheduler thread: re-reads that member. Always true.
    bool updateMemberTask(IfMediaStream* member);

private:
    struct Snapshot
    {
        qint64 currentTime;
        qint64 nextTime;
    };

    // All three with the mutex held.
    void rebuildOrder();
    void updateMember(IfMediaStream* member);
    void recompute();

    QMutex m_mutex{QMutex::Recursive};
    IfApp* m_app;
    qint64 m_currentTime = kNothingNow;
    qint64 m_nextTime = kNothingNow;
    int m_mode = 0;
    QCoreFunction m_function;
    IfMediaStream* m_currentMember = nullptr;
    bool m_seekPending = false;
    IfMediaStreamObserver* m_observer = nullptr;
    QHash<IfMediaStream*, Snapshot> m_members;
    // Next time -> member, in time order; several members may share a time.
    QMultiMap<qint64, IfMediaStream*> m_order;
};
