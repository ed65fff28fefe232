#pragma once

#include "IfCmd.h"
#include "IfSchedulerAction.h"
#include "IfSettings.h"
#include "QIfPtr.h"

#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <memory>

class IfSchedulerTask;
class IfTaskScheduler;
class KovInterface;
class QSchedulerGuiActions;

// What a run of a control-side scheduler action needs, shared between the
// action (on core's threads) and the runs it posted to the GUI thread: the
// values, changed by Set commands, and whether the action still lives.
// Guarded by its mutex.
struct QSchedulerGuiActionState
{
    QMutex mutex;
    bool alive = true;
    QString first;
    QString second;
};

// The common part of the control's four scheduler actions. Made, configured,
// described, begun and destroyed on core's threads; every begin or trigger
// posts exactly one run to the control's GUI-thread scheduler, and end does
// nothing. A run holds only the shared state and the root: destroy marks the
// state dead and goes without waiting, and a run that finds it dead does
// nothing. The values live in two settings keys (the second may be unused).
class QSchedulerGuiAction : public IfSchedulerAction
{
    Q_DISABLE_COPY(QSchedulerGuiAction)

public:
    // The work of a run, on the GUI thread, with the values of its time.
    using Run = void (*)(KovInterface* kov, const QString& first, const QString& second);

    bool query(const Uuid& id, void** out) override;
    void destroy() override;
    QString id() override;
    void begin() override;
    void end() override;
    void trigger(int arg) override;

    virtual bool _query(const Uuid& id, void** out);

protected:
    QSchedulerGuiAction(QSchedulerGuiActions* actions, IfSchedulerTask* task, IfSettings* settings,
                        const QString& id, const QString& firstKey, const QString& secondKey, Run run);
    virtual ~QSchedulerGuiAction();

    // Copies of the current values.
    QString first() const;
    QString second() const;
    // Sets both values for the next runs and writes them to the settings
    // group, first key first.
    void setValues(const QString& first, const QString& second);

    // Answers the Set command SetIf (its request read by `take` into the
    // two values) and the Get command GetIf (its response filled by `give`
    // from them); both complete as succeeded. Other commands are ignored.
    template <class SetIf, class GetIf, class Take, class Give>
    void answer(IfCmdBase* cmd, Take take, Give give);

    QSchedulerGuiActions* m_actions;
    KovInterface* m_kov;

private:
    IfSchedulerTask* m_task;
    QIfPtr<IfSettings> m_settings;
    IfTaskScheduler* m_gui;
    QString m_id;
    QString m_firstKey;
    QString m_secondKey;
    Run m_run;
    std::shared_ptr<QSchedulerGuiActionState> m_state;
};

template <class SetIf, class GetIf, class Take, class Give>
void QSchedulerGuiAction::answer(IfCmdBase* cmd, Take take, Give give)
{
    if (!cmd || !cmd->iid())
        return;
    const Uuid& iid = *cmd->iid();
    if (iid == SetIf::IID) {
        const QIfPtr<SetIf> set = QIfPtr<SetIf>::queryFrom(cmd);
        if (!set)
            return;
        QString one;
        QString two;
        take(*cmdRequest(set.get()), &one, &two);
        setValues(one, two);
        set->complete(true);
    } else if (iid == GetIf::IID) {
        const QIfPtr<GetIf> get = QIfPtr<GetIf>::queryFrom(cmd);
        if (!get)
            return;
        give(cmdResponse(get.get()), first(), second());
        get->complete(true);
    }
}
