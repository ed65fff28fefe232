/*
 * Blocks the caller until a callable has run elsewhere. runInThread wraps it in a counted task and
 * posts it to a queue; fromWorker gives it a QThread of its own.
 */
#include "TestThreadCall.h"

#include "IfTaskQueue.h"
#include "QCoreFunctionTaskBase.h"

#include <QThread>

#include <memory>

namespace {

class WorkTask : public QCoreFunctionTaskBase<bool>
{
public:
    explicit WorkTask(const std::function<void()>& work) : m_work(work) {}

    void execute() override
    {
        executeCall([this] {
            m_work();
            return true;
        });
    }

private:
    std::function<void()> m_work;
};

} // namespace

bool runInThread(IfTaskQueue* queue, const std::function<void()>& work)
{
    if (!queue)
        return false;
    auto* task = new WorkTask(work);
    // Held across post and wait so the task stays valid here whatever the queue does with it;
    // released at the end.
    task->incRef();
    bool ran = false;
    if (queue->post(task))
        ran = task->wait(WorkTask::kForever, false);
    task->decRef();
    return ran;
}

void fromWorker(const std::function<void()>& work)
{
    std::unique_ptr<QThread> worker(QThread::create(work));
    worker->start();
    worker->wait();
}
