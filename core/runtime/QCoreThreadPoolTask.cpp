/*
 * Applies the default limits of 16 threads and 30000 ms expiry, each replaceable from the command
 * line.
 */
#include "QCoreThreadPoolTask.h"

#include "IfCmdLine.h"

#include <QString>

QCoreThreadPoolTask::QCoreThreadPoolTask(IfCmdLine* cmdLine)
{
    int threads = kDefaultThreads;
    int expiry = kDefaultExpiryMsecs;
    if (cmdLine) {
        // A value that is not a number reads as 0.
        threads = cmdLine->value(QStringLiteral("threadPoolThreads"), threads).toInt();
        expiry = cmdLine->value(QStringLiteral("threadPoolExpiryTimeout"), expiry).toInt();
    }
    setMaxThreadCount(threads);
    setExpiryTimeout(expiry);
}
