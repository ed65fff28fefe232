#pragma once

#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace coretest {

// Polls `condition` every `pollMs` until it holds or `timeoutMs` have passed;
// answers whether it held.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000, int pollMs = 2)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(pollMs);
    }
    return true;
}

} // namespace coretest
