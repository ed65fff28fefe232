#pragma once

#include <QtGlobal>

#include <map>
#include <string>

// The CPU time of each thread of this process, read from
// /proc/self/task/*/stat: user and system time in seconds by thread id,
// with the thread's name. Two readings give each thread's share of a span;
// threads that ended in between are not counted.
class ThreadCpu
{
public:
    struct Thread
    {
        std::string name;
        double seconds = 0;
    };

    // Reads every thread now.
    static ThreadCpu read();

    // CPU seconds each thread used since `earlier`, by thread id (threads
    // new since then count from zero).
    std::map<long, Thread> since(const ThreadCpu& earlier) const;

    const std::map<long, Thread>& threads() const { return m_threads; }

private:
    std::map<long, Thread> m_threads;
};
