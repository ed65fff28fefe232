#pragma once

#include "ArchivePlayerInterface.h"
#include "IfMediaStreamObserver.h"
#include "QCoreFunction.h"
#include "QFramePacer.h"

#include <QList>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <memory>

class IfArchiveReader;
class IfMediaStream;
class IfTaskScheduler;
class KovInterface;
class QCoreTask;
class QKovArchive;
template <class T>
class QCoreTaskMethod;

// Plays one core archive reader: it chooses the direction, seeks, and steps
// the reader's merged stream one frame at a time at the pace of the chosen
// speed. The frames themselves go from the stream to the archive channels.
//
// Threads: commands come from the GUI thread and run in the archive thread,
// which also runs the ticks and everything that follows a stream notice, so
// the pace and the stream calls are touched by that thread alone. State,
// syncing and position are kept under the mutex for readers anywhere;
// stateChanged() and syncingChanged() arrive in the GUI thread. Delete a
// player only after its archive thread stopped.
class QKovArchivePlayer : public QObject, public ArchivePlayerInterface, public IfMediaStreamObserver
{
    Q_OBJECT
    Q_CLASSINFO("ClassID", "{A513072E-306A-4D5B-8C72-2FB07F9A19E1}")
    Q_CLASSINFO("InterfaceID", "{1C9A4319-8216-4446-A537-1333E3FD7F2F}")
    Q_CLASSINFO("EventsID", "{F08557EF-18CC-4F0A-90E9-BF30332F2514}")
    Q_CLASSINFO("ToSubClass", "QKovArchivePlayer")
    Q_INTERFACES(ArchivePlayerInterface)
    Q_DISABLE_COPY(QKovArchivePlayer)

public:
    QKovArchivePlayer(KovInterface* kov, IfTaskScheduler* archiveScheduler, int number, QKovArchive* parent);
    ~QKovArchivePlayer() override;

    bool isSyncing() override;
    int state() override;
    qint64 position() override;
    Q_INVOKABLE qint64 minTime() override;
    Q_INVOKABLE qint64 maxTime() override;
    Q_INVOKABLE bool seek(qint64 time) override;
    Q_INVOKABLE bool stepForw() override;
    Q_INVOKABLE bool stepBack() override;
    Q_INVOKABLE bool playX1() override;
    Q_INVOKABLE bool playX2() override;
    Q_INVOKABLE bool playMax() override;
    Q_INVOKABLE bool playBack() override;
    Q_INVOKABLE bool stop() override;
    void setMapRange(qint64 time1, qint64 time2) override;
    qint64 mapRangeBegin() override;
    qint64 mapRangeEnd() override;

    // Any thread; the work goes to the archive thread.
    bool onStreamChanged(IfMediaStream* stream, qint64 nextTime) override;

    // Once the archive thread is gone: later commands return false at once
    // instead of waiting for a thread that never runs them.
    void closeCommands();

    // Why the player is in Error, from what the stream could not do when it
    // went there; NoError in every other state.
    enum ErrorReason
    {
        NoError,
        // The stream delivers forward only.
        CannotPlayBackwards,
        // The stream had something it could not deliver (a frame it could
        // not read).
        NothingNow,
        // The stream cannot deliver at all (no connection to its source, or
        // nothing of it is shown).
        CannotDeliver,
    };
    int errorReason();

    // The longest range the map accepts is one millisecond short of this.
    static constexpr qint64 kMapRangeLimitMs = 7776000000LL;

signals:
    void stateChanged();
    void mapRangeChanged(qint64 time1, qint64 time2);
    void syncingChanged();

private slots:
    void onConnectionStateChanged(bool connected);

private:
    friend class QFramePacer;

    // Archive thread.
    bool doSeek(qint64 time);
    bool doStepForw();
    bool doStepBack();
    bool doPlayX1();
    bool doPlayX2();
    bool doPlayMax();
    bool doPlayBack();
    bool doStop();
    bool play(int state, int mode, int divisor);
    qint64 startTime();
    void fail(qint64 nextTime);
    bool setState(int state);
    void setSyncing(bool syncing);
    void resetPacing();
    void tick();
    void handleNotices();
    void handleNotice(qint64 nextTime);
    void postStateChanged();
    void setPosition(qint64 position);

    // GUI thread.
    void emitStateChanged();
    void emitSyncingChanged();

    template <class Worker>
    bool command(Worker worker);

    QMutex m_mutex;
    KovInterface* m_kov;
    int m_state = Stopped;
    int m_errorReason = NoError;
    bool m_syncing = false;
    qint64 m_position = 0;
    IfArchiveReader* m_reader = nullptr;
    IfMediaStream* m_stream = nullptr;
    QCoreFunction m_commands;
    std::unique_ptr<QCoreTask> m_stateTask;
    std::unique_ptr<QCoreTask> m_syncingTask;
    QFramePacer m_pacer;

    // Stream notices waiting for the archive thread, in their order.
    QMutex m_noticeMutex;
    QList<qint64> m_notices;
    QCoreTaskMethod<QKovArchivePlayer>* m_noticeTask = nullptr;
    std::atomic<bool> m_commandsOpen{true};
};
