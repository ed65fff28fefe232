/*
 * Sizes the pool to the processor count or the command-line option, and keeps idle threads
 * forever.
 */
#include "QCoreThreadPoolCpu.h"

#include "IfCmdLine.h"

#include <QString>
#include <QThread>

QCoreThreadPoolCpu::QCoreThreadPoolCpu(IfCmdLine* cmdLine)
{
    int threads = QThread::idealThreadCount();
    if (cmdLine)
        threads = cmdLine->value(QStringLiteral("threadPoolCpuThreads"), threads).toInt();
    setMaxThreadCount(threads);
    setExpiryTimeout(-1);
}
