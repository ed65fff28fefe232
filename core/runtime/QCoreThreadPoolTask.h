#pragma once

#include "QCoreThreadPool.h"

class IfCmdLine;

// The general pool of core: at most 16 threads whose idle ones end after
// 30000 ms; the options "threadPoolThreads" and "threadPoolExpiryTimeout"
// override both.
class QCoreThreadPoolTask final : public QCoreThreadPool
{
    Q_DISABLE_COPY(QCoreThreadPoolTask)

public:
    // Without a command line the defaults stay.
    explicit QCoreThreadPoolTask(IfCmdLine* cmdLine);

    static constexpr int kDefaultThreads = 16;
    static constexpr int kDefaultExpiryMsecs = 30000;
};
