#pragma once

#include "IfSettings.h"
#include "QIfPtr.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class IfApp;
class IfCmdBase;
class IfAddAction;
class IfAddCondition;
class IfAddEvent;
class IfDelAction;
class IfDelCondition;
class IfDelEvent;
class IfDelTaskItem;
class IfGetFactoryList;
class IfGetSchedulerTasks;
class IfGetTaskItem;
class IfSetTaskItem;
class QObjectProxyObserver;
class QSchedulerTask;

// The scheduler service of core: owns the scheduler tasks of the connected
// server, keeps the task list in the global settings group "Scheduler" and
// serves every scheduler command sent to "scheduler.kov": the task commands
// itself, the item configuration commands through the item they address.
//
// Used on core's task-scheduler thread only; the observer's queue is the
// one entry from other threads.
class QScheduler final
{
    Q_DISABLE_COPY(QScheduler)

public:
    // Registers the command allocators and the handlers; serves nothing yet.
    explicit QScheduler(IfApp* app);
    // Stops serving (queued commands are cancelled) and unloads the tasks
    // still loaded, so that their actions are ended.
    ~QScheduler();

    // Connection up: loads the stored tasks, then serves "scheduler.kov".
    void loadTasks();
    // Connection down: stops serving (queued commands are cancelled) and
    // deletes the tasks; their settings stay.
    void unloadTasks();

    // Writes the task ids to "tasks".
    void save();
    // Null when the id is taken or refused (see isAcceptableTaskId).
    QSchedulerTask* createTask(const QString& id, const QString& name);
    bool deleteTask(const QString& id);
    QStringList taskIds() const { return m_tasks.keys(); }
    QSchedulerTask* task(const QString& id) const { return m_tasks.value(id); }

    // A task id names the task's settings group, and removing a group removes
    // every group below it: an id is taken only when it is made of the
    // characters of object names and is neither a dotted prefix of a loaded
    // id nor has one as its own prefix.
    bool isAcceptableTaskId(const QString& id) const;
    // Not empty and made of the characters of object names only.
    static bool isWellFormedTaskId(const QString& id);

    // The task ids of a stored list that may be loaded, in list order; each
    // one left out is logged.
    QStringList loadableTaskIds(const QStringList& listed) const;

    // The id of a new item of `factoryId` among `ids`: the factory id, a dot
    // and one more than the highest number of the ids of exactly that type,
    // with at least three digits. Empty when that number would not fit 64
    // bits.
    static QString nextItemId(const QStringList& ids, const QString& factoryId);

private:
    void onGetSchedulerTasks(int source, IfGetSchedulerTasks* cmd);
    void onGetFactoryList(int source, IfGetFactoryList* cmd);
    void onSetTaskItem(int source, IfSetTaskItem* cmd);
    void onDelTaskItem(int source, IfDelTaskItem* cmd);
    void onGetTaskItem(int source, IfGetTaskItem* cmd);
    void onAddEvent(int source, IfAddEvent* cmd);
    void onDelEvent(int source, IfDelEvent* cmd);
    void onAddCondition(int source, IfAddCondition* cmd);
    void onDelCondition(int source, IfDelCondition* cmd);
    void onAddAction(int source, IfAddAction* cmd);
    void onDelAction(int source, IfDelAction* cmd);
    void onCommand(int source, IfCmdBase* cmd);

    // Adds a new item of `factoryId` and `kind` (1, 2 or 4) to the task;
    // the new item id, or an empty string on failure.
    QString addItem(const QString& taskId, const QString& factoryId, int kind);

    IfApp* m_app;
    std::unique_ptr<QObjectProxyObserver> m_observer;
    QIfPtr<IfSettings> m_settings;
    QMap<QString, QSchedulerTask*> m_tasks;
};
