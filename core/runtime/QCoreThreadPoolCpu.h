#pragma once

#include "QCoreThreadPool.h"

class IfCmdLine;

// The pool for processor-bound work such as decoding: one thread per
// processor core (option "threadPoolCpuThreads"); its threads never end.
class QCoreThreadPoolCpu final : public QCoreThreadPool
{
    Q_DISABLE_COPY(QCoreThreadPoolCpu)

public:
    // Without a command line the default stays.
    explicit QCoreThreadPoolCpu(IfCmdLine* cmdLine);
};
