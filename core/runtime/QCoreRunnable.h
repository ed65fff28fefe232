#pragma once

#include <QRunnable>

class IfTask;

// Carries one task into a thread pool; the pool deletes it after it ran,
// which releases the task.
class QCoreRunnable final : public QRunnable
{
    Q_DISABLE_COPY(QCoreRunnable)

public:
    // Takes one reference on `task`.
    explicit QCoreRunnable(IfTask* task);
    ~QCoreRunnable() override;

    void run() override;

private:
    IfTask* m_task;
};
