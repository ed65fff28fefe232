/*
 * Plays one archive reader's primary stream. Public commands are handed to m_commands on the
 * archive scheduler and run as the do* methods. The stream reports changes through
 * onStreamChanged, which queues next times for handleNotices on that same scheduler. State,
 * position, syncing and error reason sit under m_mutex so any thread can read them, and their
 * changes reach the GUI thread as signals through tasks posted to the GUI scheduler. Frame timing
 * goes through m_pacer, which resetPacing restarts after each seek, play or syncing change. Once
 * closeCommands runs, every command returns false.
 */
#include "QKovArchivePlayer.h"

#include "IfApp.h"
#include "IfArchive.h"
#include "IfArchiveReader.h"
#include "IfMediaStream.h"
#include "IfTaskScheduler.h"
#include "KovInterface.h"
#include "QConnectionManager.h"
#include "QCoreTask.h"
#include "QCoreTaskMethod.h"
#include "QKovArchive.h"
#include "QKovTaskScheduler.h"

namespace {

// Stream modes.
constexpr int kForward = 0;
constexpr int kBackward = 1;

// Only Stopped and Error halt pacing; every other state, single steps included, lets tick run.
bool ticks(int state)
{
    return state != Stopped && state != Error;
}

} // namespace

QKovArchivePlayer::QKovArchivePlayer(KovInterface* kov, IfTaskScheduler* archiveScheduler, int number,
                                     QKovArchive* parent)
    : QObject(parent)
    , m_kov(kov)
    , m_commands(archiveScheduler)
    , m_pacer(this, archiveScheduler)
{
    // Without a GUI thread both tasks stay null, and state and syncing changes are then never
    // signalled.
    if (QKovTaskScheduler* gui = kov ? kov->guiThread() : nullptr) {
        m_stateTask = std::make_unique<QCoreTask>(static_cast<IfTaskScheduler*>(gui));
        m_syncingTask = std::make_unique<QCoreTask>(static_cast<IfTaskScheduler*>(gui));
    }
    // The reference taken here is released in the destructor after the task is cancelled.
    m_noticeTask = new QCoreTaskMethod<QKovArchivePlayer>(this, &QKovArchivePlayer::handleNotices);
    m_noticeTask->incRef();

    IfApp* app = kov ? kov->app() : nullptr;
    IfArchive* archive = app ? app->archive() : nullptr;
    m_reader = archive ? archive->reader(number) : nullptr;
    m_stream = m_reader ? m_reader->primaryStream() : nullptr;
    // Registering makes the stream call onStreamChanged. The destructor removes it again.
    if (m_stream)
        m_stream->setObserver(this);

    // Any change of the connection, up or down, stops playback.
    if (QConnectionManager* connection = kov ? kov->connection() : nullptr)
        connect(connection, QOverload<bool>::of(&QConnectionManager::connectionStateChanged), this,
                &QKovArchivePlayer::onConnectionStateChanged);
}

QKovArchivePlayer::~QKovArchivePlayer()
{
    // The observer goes first, so no new notice can be queued while the pending one is cancelled.
    if (m_stream)
        m_stream->removeObserver(this);
    m_noticeTask->cancel();
    m_noticeTask->decRef();
    m_pacer.dropTask();
}

bool QKovArchivePlayer::isSyncing()
{
    // Locked because these values are written on the archive scheduler and read from other
    // threads.
    QMutexLocker lock(&m_mutex);
    return m_syncing;
}

int QKovArchivePlayer::state()
{
    QMutexLocker lock(&m_mutex);
    return m_state;
}

qint64 QKovArchivePlayer::position()
{
    QMutexLocker lock(&m_mutex);
    return m_position;
}

// Both bounds read 0 without a stream.
qint64 QKovArchivePlayer::minTime()
{
    return m_stream ? m_stream->beginTime() : 0;
}

qint64 QKovArchivePlayer::maxTime()
{
    return m_stream ? m_stream->endTime() : 0;
}

template <class Worker>
bool QKovArchivePlayer::command(Worker worker)
{
    // False once closeCommands has run, otherwise whatever the scheduler call returns.
    if (!m_commandsOpen.load())
        return false;
    return m_commands.call(this, worker);
}

bool QKovArchivePlayer::seek(qint64 time)
{
    if (!m_commandsOpen.load())
        return false;
    return m_commands.call(this, &QKovArchivePlayer::doSeek, time);
}

bool QKovArchivePlayer::stepForw()
{
    return command(&QKovArchivePlayer::doStepForw);
}

bool QKovArchivePlayer::stepBack()
{
    return command(&QKovArchivePlayer::doStepBack);
}

bool QKovArchivePlayer::playX1()
{
    return command(&QKovArchivePlayer::doPlayX1);
}

bool QKovArchivePlayer::playX2()
{
    return command(&QKovArchivePlayer::doPlayX2);
}

bool QKovArchivePlayer::playMax()
{
    return command(&QKovArchivePlayer::doPlayMax);
}

bool QKovArchivePlayer::playBack()
{
    return command(&QKovArchivePlayer::doPlayBack);
}

bool QKovArchivePlayer::stop()
{
    return command(&QKovArchivePlayer::doStop);
}

void QKovArchivePlayer::setMapRange(qint64 time1, qint64 time2)
{
    // With time1 1000, an equal or earlier time2 is ignored, as is any span of kMapRangeLimitMs or
    // more. Nothing is emitted then.
    if (time2 <= time1 || time2 - time1 >= kMapRangeLimitMs)
        return;
    if (m_reader)
        m_reader->setMapRange(time1, time2);
    // Emitted even without a reader.
    emit mapRangeChanged(time1, time2);
}

qint64 QKovArchivePlayer::mapRangeBegin()
{
    return m_reader ? m_reader->mapBegin() : 0;
}

qint64 QKovArchivePlayer::mapRangeEnd()
{
    return m_reader ? m_reader->mapEnd() : 0;
}

// Always accepted. Only the notice that finds the queue empty posts the task: three notices before
// it runs cause one post and are handled in arrival order.
bool QKovArchivePlayer::onStreamChanged(IfMediaStream*, qint64 nextTime)
{
    // The stream may hold its own lock here: nothing that calls the stream
    // runs in this thread, only the notice's queue is touched.
    bool first;
    {
        QMutexLocker lock(&m_noticeMutex);
        first = m_notices.isEmpty();
        m_notices.append(nextTime);
    }
    if (first && m_commands.queue())
        m_commands.queue()->post(m_noticeTask);
    return true;
}

void QKovArchivePlayer::closeCommands()
{
    m_commandsOpen.store(false);
}

int QKovArchivePlayer::errorReason()
{
    QMutexLocker lock(&m_mutex);
    // A reason left from an earlier failure is hidden once the state leaves Error.
    return m_state == Error ? m_errorReason : NoError;
}

void QKovArchivePlayer::onConnectionStateChanged(bool)
{
    stop();
}

bool QKovArchivePlayer::doSeek(qint64 time)
{
    // The position is stored before the stream seeks, so readers see the target time at once. The
    // change is posted even with the state unchanged, so views pick up the new position.
    setPosition(time);
    if (m_stream)
        m_stream->seek(time);
    postStateChanged();
    resetPacing();
    return true;
}

bool QKovArchivePlayer::doStepForw()
{
    return play(StepForw, kForward, 0);
}

bool QKovArchivePlayer::doStepBack()
{
    return play(StepBack, kBackward, 0);
}

bool QKovArchivePlayer::doPlayX1()
{
    return play(PlayX1, kForward, 1);
}

bool QKovArchivePlayer::doPlayX2()
{
    return play(PlayX2, kForward, 2);
}

bool QKovArchivePlayer::doPlayMax()
{
    return play(PlayMax, kForward, 0);
}

bool QKovArchivePlayer::doPlayBack()
{
    return play(PlayBack, kBackward, -1);
}

// Always returns true: a failure shows up as the Error state and its reason, not as the return
// value.
bool QKovArchivePlayer::play(int state, int mode, int divisor)
{
    // Nothing sought yet: the stream was never told where to start, and no
    // frame would ever come.
    if (position() == 0) {
        const qint64 start = startTime();
        // A start of 0 means no known time, so nothing is sought.
        if (start > 0)
            doSeek(start);
    }
    setState(state);
    if (m_stream)
        m_stream->setMode(mode);
    m_pacer.setDivisor(divisor);
    resetPacing();
    // A stream that cannot deliver now sends no notice to say so.
    const qint64 next = m_stream ? m_stream->nextTime() : 0;
    if (next == IfMediaStream::kNothingNow || next == IfMediaStream::kCannotDeliver)
        fail(next);
    return true;
}

// Example: a recording from 100 to 500. A map starting at 50 or 600 gives 100, one at 200 gives
// 200. Without a stream, first is 0 and the map's start is used as it stands.
qint64 QKovArchivePlayer::startTime()
{
    // The start of the range the map shows, or the start of the recording
    // when nothing is recorded from there on.
    const qint64 shown = mapRangeBegin();
    const qint64 first = minTime();
    const qint64 last = maxTime();
    if (first > 0 && (shown < first || shown >= last))
        return first;
    return shown;
}

void QKovArchivePlayer::fail(qint64 nextTime)
{
    m_pacer.clearAnchor();
    m_pacer.dropTask();
    // kNothingNow gives NothingNow. Any other failure reads as CannotPlayBackwards while the
    // stream runs backward, else CannotDeliver.
    int reason = CannotDeliver;
    if (nextTime == IfMediaStream::kNothingNow)
        reason = NothingNow;
    else if (m_stream && m_stream->mode() == kBackward)
        reason = CannotPlayBackwards;
    {
        // The reason is stored before the state changes, so a view reading errorReason on
        // stateChanged sees the new one.
        QMutexLocker lock(&m_mutex);
        m_errorReason = reason;
    }
    // The same state with another reason tells the views too.
    if (!setState(Error))
        postStateChanged();
}

bool QKovArchivePlayer::doStop()
{
    setState(Stopped);
    m_pacer.clearAnchor();
    m_pacer.dropTask();
    return true;
}

// Returns false and posts nothing when the state is already the requested one.
bool QKovArchivePlayer::setState(int state)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_state == state)
            return false;
        m_state = state;
    }
    postStateChanged();
    return true;
}

void QKovArchivePlayer::postStateChanged()
{
    if (!m_stateTask)
        return;
    // Binding cancels a notification still waiting: quick changes may arrive
    // as one.
    m_stateTask->setMethod(this, &QKovArchivePlayer::emitStateChanged);
    m_stateTask->post();
}

void QKovArchivePlayer::setSyncing(bool syncing)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_syncing == syncing)
            return;
        m_syncing = syncing;
    }
    // Pacing restarts on each change: entering syncing drops the pending task and does not tick,
    // and leaving it ticks again.
    resetPacing();
    if (!m_syncingTask)
        return;
    m_syncingTask->setMethod(this, &QKovArchivePlayer::emitSyncingChanged);
    m_syncingTask->post();
}

void QKovArchivePlayer::setPosition(qint64 position)
{
    QMutexLocker lock(&m_mutex);
    m_position = position;
}

void QKovArchivePlayer::resetPacing()
{
    // With the anchor cleared, the next tick anchors afresh at the stream's current time.
    m_pacer.clearAnchor();
    m_pacer.dropTask();
    bool run;
    {
        QMutexLocker lock(&m_mutex);
        run = !m_syncing && ticks(m_state);
    }
    if (run)
        tick();
}

void QKovArchivePlayer::tick()
{
    // The state is copied under the lock so the rest of the tick runs without holding it.
    int state;
    {
        QMutexLocker lock(&m_mutex);
        if (m_syncing || !ticks(m_state))
            return;
        state = m_state;
    }
    if (!m_stream)
        return;
    const qint64 current = m_stream->currentTime();
    // A current time of 0 ends the tick without stepping, anchoring or scheduling.
    if (current == 0)
        return;
    if (!m_pacer.hasAnchor())
        m_pacer.anchor(current, QFramePacer::now());
    // A failed step schedules nothing more. Only a later command or notice restarts pacing.
    if (!m_stream->step())
        return;
    const qint64 stepped = m_stream->currentTime();
    setPosition(stepped);
    if (state == StepForw || state == StepBack) {
        // Exactly one frame per step command.
        doStop();
        return;
    }
    // The pacer reported a held-back frame, so timing is anchored again at the frame just stepped.
    if (m_pacer.takeHeldBack())
        m_pacer.anchor(stepped, QFramePacer::now());
    const qint64 next = m_stream->nextTime();
    // Not ready: the stream's next notice says how it goes on.
    if (next <= 0)
        return;
    // A positive next time goes to the pacer, which plans the following tick from the anchor.
    m_pacer.schedule(next);
}

void QKovArchivePlayer::handleNotices()
{
    QList<qint64> notices;
    {
        QMutexLocker lock(&m_noticeMutex);
        // Swapping under the lock lets the stream keep appending while this batch is handled.
        notices.swap(m_notices);
    }
    for (qint64 nextTime : notices)
        handleNotice(nextTime);
}

void QKovArchivePlayer::handleNotice(qint64 nextTime)
{
    if (nextTime == IfMediaStream::kNothingNow || nextTime == IfMediaStream::kCannotDeliver) {
        // Stopped, nothing was asked of the stream that it failed to do (the
        // streams cannot deliver until their connections are up): the next
        // command finds out.
        if (state() == Stopped) {
            m_pacer.clearAnchor();
            m_pacer.dropTask();
            return;
        }
        fail(nextTime);
    } else if (nextTime == IfMediaStream::kSeeking) {
        setSyncing(true);
    } else {
        if (m_stream)
            setPosition(m_stream->currentTime());
        setSyncing(false);
    }
}

void QKovArchivePlayer::emitStateChanged()
{
    emit stateChanged();
}

void QKovArchivePlayer::emitSyncingChanged()
{
    emit syncingChanged();
}
