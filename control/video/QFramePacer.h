#pragma once

#include <QtGlobal>

class IfTaskScheduler;
class QKovArchivePlayer;
template <class T>
class QCoreTaskMethod;

// Paces an archive player's ticks along a straight line through an anchor:
// the time at which a frame's stream time, scaled by the speed, falls due,
// on the monotonic clock. Used in the archive thread only.
class QFramePacer
{
    Q_DISABLE_COPY(QFramePacer)

public:
    // A frame never waits longer than this for its turn.
    static constexpr qint64 kMaxDelayMs = 1500;

    QFramePacer(QKovArchivePlayer* owner, IfTaskScheduler* scheduler);
    // Cancels a pending tick.
    ~QFramePacer();

    // 1 recorded speed, 2 twice, -1 backward, 0 no pacing.
    void setDivisor(int divisor) { m_divisor = divisor; }
    int divisor() const { return m_divisor; }

    bool hasAnchor() const { return m_refStream != 0; }
    void anchor(qint64 streamTime, qint64 clockTime);
    void clearAnchor();
    // Cancels and forgets the pending tick.
    void dropTask();

    // The wait before the frame of stream time `next` is due at clock time
    // `now`, within 0 .. kMaxDelayMs.
    qint64 delay(qint64 next, qint64 now) const;
    // Posts the owner's tick for the frame of stream time `next` (> 0):
    // at once without pacing, else when it falls due. False without anchor.
    bool schedule(qint64 next);
    // Whether the last schedule held a frame back at the limit; reading it
    // clears it. The owner lays the anchor again at that frame once stepped,
    // so that after a gap the frames keep their recorded pace.
    bool takeHeldBack();

    // Milliseconds of the monotonic clock.
    static qint64 now();

private:
    QKovArchivePlayer* m_owner;
    int m_divisor = 1;
    qint64 m_refStream = 0;
    qint64 m_refClock = 0;
    IfTaskScheduler* m_scheduler;
    QCoreTaskMethod<QKovArchivePlayer>* m_task = nullptr;
    bool m_heldBack = false;
};
