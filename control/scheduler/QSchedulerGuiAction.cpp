/*
 * Implements the shared scheduler action, whose begin and trigger post a ref-counted run to the
 * GUI-thread scheduler. Construction reads the two values from the settings into a state object
 * that the action shares with every run it posts. setValues writes both the state, under its
 * mutex, and the settings. A run copies the values when it executes, not when it is posted, so a
 * Set that arrives in between is what the run uses. destroy clears the alive flag before deleting
 * the action, and a run that executes after that returns without calling the work function.
 */
#include "QSchedulerGuiAction.h"

#include "IfTask.h"
#include "IfTaskScheduler.h"
#include "KovInterface.h"
#include "QCoreRefCounted.h"
#include "QKovTaskScheduler.h"
#include "QSchedulerGuiActions.h"
#include "QueryAnswer.h"

namespace {

// One posted run: the shared state and the root, nothing of the action.
class QSchedulerGuiRun : public QCoreRefCounted<IfTask>
{
public:
    // The run keeps its own reference to the shared state, so the state outlives the action while
    // a posted run still waits in the queue.
    QSchedulerGuiRun(std::shared_ptr<QSchedulerGuiActionState> state, KovInterface* kov,
                     QSchedulerGuiAction::Run run)
        : m_state(std::move(state)), m_kov(kov), m_run(run)
    {
    }

    bool query(const Uuid& id, void** out) override
    {
        if (!out)
            return false;
        // A run answers as a task under three identities and is handed out with a counted
        // reference.
        if (id == IfTask::IID || id == IfUnknownObject::IID || id == IfUnknownInterface::IID)
            return QueryAnswer::giveCounted<IfTask>(out, this);
        return QueryAnswer::refuse(out);
    }

    void execute() override
    {
        QString first;
        QString second;
        {
            // The values are copied under the lock and m_run is called outside it, so setValues,
            // first and second never wait for the GUI work.
            QMutexLocker lock(&m_state->mutex);
            // destroy set this to false; a run still queued after that does nothing.
            if (!m_state->alive)
                return;
            first = m_state->first;
            second = m_state->second;
        }
        m_run(m_kov, first, second);
    }

private:
    std::shared_ptr<QSchedulerGuiActionState> m_state;
    KovInterface* m_kov;
    QSchedulerGuiAction::Run m_run;
};

} // namespace

// m_kov and m_gui both come from `actions`: a null `actions` gives no root and no GUI scheduler,
// so begin then posts nothing.
QSchedulerGuiAction::QSchedulerGuiAction(QSchedulerGuiActions* actions, IfSchedulerTask* task, IfSettings* settings,
                                         const QString& id, const QString& firstKey, const QString& secondKey,
                                         Run run)
    : m_actions(actions)
    , m_kov(actions ? actions->kov() : nullptr)
    , m_task(task)
    , m_settings(settings)
    , m_gui(m_kov ? m_kov->guiThread() : nullptr)
    , m_id(id)
    , m_firstKey(firstKey)
    , m_secondKey(secondKey)
    , m_run(run)
    , m_state(std::make_shared<QSchedulerGuiActionState>())
{
    Q_UNUSED(m_task);
    if (m_settings) {
        // A missing key reads as an empty string, and the second key is read only when it is
        // non-empty.
        m_state->first = m_settings->value(m_firstKey, QString()).toString();
        if (!m_secondKey.isEmpty())
            m_state->second = m_settings->value(m_secondKey, QString()).toString();
    }
}

QSchedulerGuiAction::~QSchedulerGuiAction() = default;

bool QSchedulerGuiAction::query(const Uuid& id, void** out)
{
    return _query(id, out);
}

bool QSchedulerGuiAction::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    // The action answers under three identities through give, unlike a run, which uses
    // giveCounted.
    if (id == IfUnknownInterface::IID || id == IfSchedulerAction::IID || id == IfUnknownDeleteable::IID)
        return QueryAnswer::give<IfSchedulerAction>(out, this);
    return QueryAnswer::refuse(out);
}

void QSchedulerGuiAction::destroy()
{
    {
        // A run that takes the lock after this returns without work. One that already copied the
        // values may still call its work function, which gets only the root and those copies.
        QMutexLocker lock(&m_state->mutex);
        m_state->alive = false;
    }
    // The state lives on through the references the runs hold.
    delete this;
}

QString QSchedulerGuiAction::id()
{
    return m_id;
}

// Without the control's GUI-thread scheduler nothing runs: the work touches
// widgets and must not happen on core's thread.
void QSchedulerGuiAction::begin()
{
    if (!m_gui)
        return;
    // Each call makes a fresh run that holds the state, the root and the work function.
    QIfPtr<IfTask> run(new QSchedulerGuiRun(m_state, m_kov, m_run));
    m_gui->post(run.get());
}

void QSchedulerGuiAction::end()
{
}

void QSchedulerGuiAction::trigger(int arg)
{
    // The argument is ignored, so triggering behaves exactly like begin.
    Q_UNUSED(arg);
    begin();
}

QString QSchedulerGuiAction::first() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->first;
}

QString QSchedulerGuiAction::second() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->second;
}

void QSchedulerGuiAction::setValues(const QString& first, const QString& second)
{
    {
        // The state is updated first, under the lock, and the settings are written outside it.
        // With an empty second key the second value is kept for runs but never stored.
        QMutexLocker lock(&m_state->mutex);
        m_state->first = first;
        m_state->second = second;
    }
    if (m_settings) {
        m_settings->setValue(m_firstKey, first);
        if (!m_secondKey.isEmpty())
            m_settings->setValue(m_secondKey, second);
    }
}
