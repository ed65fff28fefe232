#pragma once

#include "IfMediaStreamObserver.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

namespace ovratest {

// A player that only notes the times its stream announces.
class TestPlayer final : public IfMediaStreamObserver
{
public:
    bool onStreamChanged(IfMediaStream*, qint64 nextTime) override
    {
        QMutexLocker lock(&m_mutex);
        m_heard.append(nextTime);
        return true;
    }
    QList<qint64> heard()
    {
        QMutexLocker lock(&m_mutex);
        return m_heard;
    }

private:
    QMutex m_mutex;
    QList<qint64> m_heard;
};

} // namespace ovratest
