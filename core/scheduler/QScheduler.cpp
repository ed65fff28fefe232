/*
 * Runs the scheduler service. The constructor registers command handlers on an observer. loadTasks
 * reads the stored task id list, builds one task per loadable id, and only then attaches the
 * observer so that commands start arriving; unloadTasks detaches it before deleting the tasks.
 * Task ids double as settings child group names, so loading and creation both refuse ids that
 * would nest one task's group under another's. Commands create, rename, delete and read tasks and
 * add or remove their events, conditions and actions, each completing with success or failure;
 * changes to the task set are followed by save.
 */
#include "QScheduler.h"

#include "IfApp.h"
#include "IfObjectManager.h"
#include "IfSchedulerAction.h"
#include "IfSchedulerEvent.h"
#include "IfSchedulerItemFactory.h"
#include "IfSettingsManager.h"
#include "IfTaskScheduler.h"
#include "QObjectProxyObserver.h"
#include "QSchedulerCommands.h"
#include "QSchedulerItemFactory.h"
#include "QSchedulerItems.h"
#include "QSchedulerTask.h"

#include <QDomDocument>
#include <QDomElement>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Global settings group whose key kTasks holds the task id list.
const QString kSchedulerGroup = QStringLiteral("Scheduler");
const QString kTasks = QStringLiteral("tasks");
const QString kSchedulerObjectName = QStringLiteral("scheduler.kov");

// ASCII only: a '-', a space or a non-ASCII letter is refused.
bool isObjectNameChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '_';
}

// Serializes the node to text with an indent of 0.
QString saveElement(const QDomNode& element)
{
    QString text;
    QTextStream stream(&text, QIODevice::WriteOnly);
    element.save(stream, 0);
    stream.flush();
    return text;
}

} // namespace

QScheduler::QScheduler(IfApp* app)
    : m_app(app)
{
    QSchedulerCommands::registerAllocators(app->ioManager());
    // Handlers are registered now, but nothing is served until attach in loadTasks.
    m_observer = std::make_unique<QObjectProxyObserver>(app->taskScheduler(), 0);
    m_observer->addHandler(this, &QScheduler::onGetSchedulerTasks);
    m_observer->addHandler(this, &QScheduler::onGetFactoryList);
    m_observer->addHandler(this, &QScheduler::onSetTaskItem);
    m_observer->addHandler(this, &QScheduler::onDelTaskItem);
    m_observer->addHandler(this, &QScheduler::onGetTaskItem);
    m_observer->addHandler(this, &QScheduler::onAddEvent);
    m_observer->addHandler(this, &QScheduler::onDelEvent);
    m_observer->addHandler(this, &QScheduler::onAddCondition);
    m_observer->addHandler(this, &QScheduler::onDelCondition);
    m_observer->addHandler(this, &QScheduler::onAddAction);
    m_observer->addHandler(this, &QScheduler::onDelAction);
    m_observer->addHandler(this, &QScheduler::onCommand);
}

QScheduler::~QScheduler()
{
    // Reset first, so no command arrives while tasks are deleted; unloadTasks then finds a null
    // observer and skips detach.
    m_observer.reset();
    // Tasks left loaded (core stopped without a connection down) end their
    // actions here: an output switched on would stay on otherwise.
    unloadTasks();
}

void QScheduler::loadTasks()
{
    IfSettings* opened = nullptr;
    IfSettingsManager* settings = m_app->settingsManager();
    // When the group can't be opened, no task is loaded, but the observer still attaches and
    // createTask refuses every id.
    if (settings && settings->openGlobal(kSchedulerGroup, &opened))
        m_settings.adopt(opened);
    if (m_settings) {
        const QStringList ids = loadableTaskIds(m_settings->value(kTasks, QVariant()).toStringList());
        for (const QString& id : ids) {
            // Tasks already loaded are kept, so a second call doesn't duplicate them.
            if (m_tasks.contains(id))
                continue;
            IfSettings* child = nullptr;
            // A task whose group can't be opened is skipped without a log.
            if (!m_settings->openChild(id, &child))
                continue;
            QIfPtr<IfSettings> group;
            group.adopt(child);
            m_tasks.insert(id, new QSchedulerTask(m_app, group.get(), id));
        }
    }
    // Attached last, so no command sees a partly loaded task map.
    m_observer->attach(m_app->objectManager(), kSchedulerObjectName);
}

void QScheduler::unloadTasks()
{
    // Detached first, so no queued command reaches a task being deleted.
    if (m_observer)
        m_observer->detach();
    // m_tasks is emptied before any task is deleted, so it never holds a deleted task.
    const QMap<QString, QSchedulerTask*> tasks = std::exchange(m_tasks, {});
    for (QSchedulerTask* task : tasks)
        delete task;
    // Only the settings reference goes; the stored groups and list stay.
    m_settings.reset();
}

void QScheduler::save()
{
    if (m_settings)
        m_settings->setValue(kTasks, taskIds());
}

bool QScheduler::isWellFormedTaskId(const QString& id)
{
    // Dots may appear anywhere, leading, trailing or doubled.
    if (id.isEmpty())
        return false;
    for (const QChar c : id) {
        if (!isObjectNameChar(c))
            return false;
    }
    return true;
}

bool QScheduler::isAcceptableTaskId(const QString& id) const
{
    if (!isWellFormedTaskId(id))
        return false;
    for (auto it = m_tasks.cbegin(); it != m_tasks.cend(); ++it) {
        const QString& other = it.key();
        // With "cam" loaded, "cam.1" is refused, and the reverse holds too; "camera" passes
        // because a dot must follow the prefix. An id equal to a loaded one passes here, so
        // callers check that separately.
        if (other.startsWith(id + QLatin1Char('.')) || id.startsWith(other + QLatin1Char('.')))
            return false;
    }
    return true;
}

// The stored list is checked as createTask checks a new id. Of two ids where
// one is a dotted prefix of the other, the shorter one is left out: its
// removal would take the other task's groups with it, whichever was listed
// first. The check runs on the sorted ids, so that a long hostile list costs
// no more than sorting it.
QStringList QScheduler::loadableTaskIds(const QStringList& listed) const
{
    QStringList wellFormed;
    for (const QString& id : listed) {
        if (isWellFormedTaskId(id))
            wellFormed.append(id);
        else
            QSchedulerItems::log(m_app, QStringLiteral("Stored task %1 skipped: a task id has letters, digits, "
                                                       "\".\" and \"_\" only")
                                            .arg(QSchedulerItems::quoted(id, QSchedulerItems::ShownChars)));
    }
    QStringList sorted = wellFormed;
    // Sorting puts an id directly before the ids that extend it, because every allowed character
    // after the id sorts at or above '.'.
    std::sort(sorted.begin(), sorted.end());
    QSet<QString> refused;
    for (int i = 0; i + 1 < sorted.size(); ++i) {
        const QString& id = sorted.at(i);
        // Only the last copy of a duplicated id does the lookup. For ["a","a","a.b"], i=0 is
        // skipped and i=1 finds "a.b".
        if (sorted.at(i + 1) == id)
            continue;
        const QString below = id + QLatin1Char('.');
        // For sorted ["a","a.b","ab"], searching for "a." lands on "a.b", which starts with "a.",
        // so "a" is refused. With "a.b.c" also listed, "a.b" is refused as well and only "a.b.c"
        // loads.
        const auto next = std::lower_bound(sorted.cbegin() + i + 1, sorted.cend(), below);
        if (next == sorted.cend() || !next->startsWith(below))
            continue;
        refused.insert(id);
        QSchedulerItems::log(m_app, QStringLiteral("Stored task %1 skipped: removing it would remove task %2 with it")
                                        .arg(QSchedulerItems::quoted(id, QSchedulerItems::ShownChars),
                                             QSchedulerItems::quoted(*next, QSchedulerItems::ShownChars)));
    }
    QStringList loadable;
    QSet<QString> seen;
    // The original list is walked to keep its order.
    for (const QString& id : qAsConst(wellFormed)) {
        if (refused.contains(id))
            continue;
        if (seen.contains(id)) {
            QSchedulerItems::log(m_app, QStringLiteral("Stored task %1 is listed twice: loaded once")
                                            .arg(QSchedulerItems::quoted(id, QSchedulerItems::ShownChars)));
            continue;
        }
        seen.insert(id);
        loadable.append(id);
    }
    return loadable;
}

QSchedulerTask* QScheduler::createTask(const QString& id, const QString& name)
{
    // The contains check covers an id equal to a loaded one, which isAcceptableTaskId lets
    // through.
    if (!m_settings || m_tasks.contains(id) || !isAcceptableTaskId(id))
        return nullptr;
    IfSettings* child = nullptr;
    if (!m_settings->openChild(id, &child))
        return nullptr;
    QIfPtr<IfSettings> group;
    group.adopt(child);
    auto* task = new QSchedulerTask(m_app, group.get(), id);
    task->setName(name);
    m_tasks.insert(id, task);
    // The list is saved at once; the new task's own state is saved by its caller.
    save();
    return task;
}

bool QScheduler::deleteTask(const QString& id)
{
    QSchedulerTask* task = m_tasks.take(id);
    if (!task)
        return false;
    // The task is deleted before its group is removed, and removing the group also removes every
    // group below it.
    delete task;
    if (m_settings)
        m_settings->removeChild(id);
    save();
    return true;
}

QString QScheduler::nextItemId(const QStringList& ids, const QString& factoryId)
{
    // Starting at 0 gives the first item of a factory the number 001.
    qint64 highest = 0;
    for (const QString& id : ids) {
        const int dot = id.lastIndexOf(QLatin1Char('.'));
        // Only the text before the last dot must equal the factory id. With factory "timer" and
        // ids "timer.001", "timer.7" and "motion.002", highest becomes 7 and the result is
        // "timer.008". A non-numeric suffix is ignored, and a negative one never beats 0.
        if (dot < 0 || id.leftRef(dot) != factoryId)
            continue;
        bool ok = false;
        const qint64 number = id.midRef(dot + 1).toLongLong(&ok, 10);
        if (ok && number > highest)
            highest = number;
    }
    // Stops the +1 below from overflowing.
    if (highest == std::numeric_limits<qint64>::max())
        return QString();
    // The width is a minimum, so 999 + 1 gives "timer.1000".
    return QStringLiteral("%1.%2").arg(factoryId).arg(highest + 1, 3, 10, QLatin1Char('0'));
}

void QScheduler::onGetSchedulerTasks(int, IfGetSchedulerTasks* cmd)
{
    QSchedulerTasksRes* response = cmdResponse(cmd);
    for (auto it = m_tasks.cbegin(); it != m_tasks.cend(); ++it) {
        QTaskItem item;
        item.id = it.key();
        item.name = it.value()->name();
        item.status = it.value()->isEnabled();
        response->taskList.append(item);
    }
    cmd->complete(true);
}

void QScheduler::onGetFactoryList(int, IfGetFactoryList* cmd)
{
    QFactoryListRes* response = cmdResponse(cmd);
    IfSchedulerItemFactory* factory = m_app->schedulerItemFactory();
    response->events = QSchedulerItemFactory::factoryList(factory, IfSchedulerItemFactory::Events);
    response->conditions = QSchedulerItemFactory::factoryList(factory, IfSchedulerItemFactory::Conditions);
    response->actions = QSchedulerItemFactory::factoryList(factory, IfSchedulerItemFactory::Actions);
    cmd->complete(true);
}

void QScheduler::onSetTaskItem(int, IfSetTaskItem* cmd)
{
    // A known id is renamed and an unknown one is created; in both cases the enabled state is then
    // set and the task saved.
    const QTaskItem& info = cmdRequest(cmd)->info;
    QSchedulerTask* task = m_tasks.value(info.id);
    if (task) {
        task->setName(info.name);
    } else {
        task = createTask(info.id, info.name);
        if (!task) {
            cmd->complete(false);
            return;
        }
    }
    task->setEnabled(info.status);
    task->save();
    cmd->complete(true);
}

void QScheduler::onDelTaskItem(int, IfDelTaskItem* cmd)
{
    cmd->complete(deleteTask(cmdRequest(cmd)->id));
}

void QScheduler::onGetTaskItem(int, IfGetTaskItem* cmd)
{
    QSchedulerTask* task = m_tasks.value(cmdRequest(cmd)->id);
    if (!task) {
        cmd->complete(false);
        return;
    }
    QGetTaskItemRes* response = cmdResponse(cmd);
    QDomDocument document;
    // Lets one loop write each kind of item into its own response field.
    const struct
    {
        int kind;
        QString* text;
    } kinds[] = {
        {IfSchedulerItemFactory::Events, &response->events},
        {IfSchedulerItemFactory::Conditions, &response->conditions},
        {IfSchedulerItemFactory::Actions, &response->actions},
    };
    for (const auto& kind : kinds) {
        // Each kind gets a fresh "item" element, which the task fills and which is then turned
        // into text.
        QDomNode element = document.createElement(QStringLiteral("item"));
        task->writeItems(kind.kind, element);
        *kind.text = saveElement(element);
    }
    cmd->complete(true);
}

QString QScheduler::addItem(const QString& taskId, const QString& factoryId, int kind)
{
    QSchedulerTask* task = m_tasks.value(taskId);
    IfSchedulerItemFactory* factory = m_app->schedulerItemFactory();
    if (!task || !factory)
        return QString();
    QStringList ids;
    // Any kind other than events or conditions is treated as actions.
    switch (kind) {
    case IfSchedulerItemFactory::Events: ids = task->eventIds(); break;
    case IfSchedulerItemFactory::Conditions: ids = task->conditionIds(); break;
    default: ids = task->actionIds(); break;
    }
    const QString id = nextItemId(ids, factoryId);
    if (id.isEmpty())
        return QString();

    // The item's settings group is a child of the task's group and is named by the new id.
    IfSettings* settings = task->settings();
    IfSettings* child = nullptr;
    if (!settings || !settings->openChild(id, &child))
        return QString();
    QIfPtr<IfSettings> group;
    group.adopt(child);

    IfTaskScheduler* scheduler = m_app->taskScheduler();
    // Actions come from createAction, while conditions are built by createEvent like events and
    // differ only in the task list they join.
    if (kind == IfSchedulerItemFactory::Actions) {
        IfSchedulerAction* action = factory->createAction(factoryId, task, group.get(), scheduler, id);
        if (!action)
            return QString();
        // An item the task refuses is destroyed here, and the caller gets an empty id.
        if (!task->addAction(id, action)) {
            action->destroy();
            return QString();
        }
        return id;
    }
    IfSchedulerEvent* event = factory->createEvent(factoryId, task, group.get(), scheduler, id);
    if (!event)
        return QString();
    const bool added = kind == IfSchedulerItemFactory::Events ? task->addEvent(id, event)
                                                              : task->addCondition(id, event);
    if (!added) {
        event->destroy();
        return QString();
    }
    return id;
}

void QScheduler::onAddEvent(int, IfAddEvent* cmd)
{
    const QAddEventReq* request = cmdRequest(cmd);
    const QString id = addItem(request->taskId, request->factoryId, IfSchedulerItemFactory::Events);
    // The response id is set only on success; an empty id is the failure.
    if (!id.isEmpty())
        cmdResponse(cmd)->eventId = id;
    cmd->complete(!id.isEmpty());
}

void QScheduler::onAddCondition(int, IfAddCondition* cmd)
{
    const QAddConditionReq* request = cmdRequest(cmd);
    const QString id = addItem(request->taskId, request->factoryId, IfSchedulerItemFactory::Conditions);
    if (!id.isEmpty())
        cmdResponse(cmd)->conditionId = id;
    cmd->complete(!id.isEmpty());
}

void QScheduler::onAddAction(int, IfAddAction* cmd)
{
    const QAddActionReq* request = cmdRequest(cmd);
    const QString id = addItem(request->taskId, request->factoryId, IfSchedulerItemFactory::Actions);
    if (!id.isEmpty())
        cmdResponse(cmd)->actionId = id;
    cmd->complete(!id.isEmpty());
}

void QScheduler::onDelEvent(int, IfDelEvent* cmd)
{
    const QDelEventReq* request = cmdRequest(cmd);
    QSchedulerTask* task = m_tasks.value(request->taskId);
    // A missing task and a missing item both fail the command.
    cmd->complete(task && task->removeEvent(request->eventId));
}

void QScheduler::onDelCondition(int, IfDelCondition* cmd)
{
    const QDelConditionReq* request = cmdRequest(cmd);
    QSchedulerTask* task = m_tasks.value(request->taskId);
    cmd->complete(task && task->removeCondition(request->conditionId));
}

void QScheduler::onDelAction(int, IfDelAction* cmd)
{
    const QDelActionReq* request = cmdRequest(cmd);
    QSchedulerTask* task = m_tasks.value(request->taskId);
    cmd->complete(task && task->removeAction(request->actionId));
}

// A command that nobody takes, or that its item leaves alone, fails here:
// its sender would otherwise wait until its own time-out. Completing a
// command that the item completed already changes nothing.
void QScheduler::onCommand(int, IfCmdBase* cmd)
{
    QString taskId;
    QString itemId;
    IfSchedulerItemFactory* factory = m_app->schedulerItemFactory();
    QSchedulerTask* task = nullptr;
    // dispatch fills in the task and item ids; when it fails, or names an unloaded task, no item
    // is asked.
    if (factory && factory->dispatch(cmd, taskId, itemId))
        task = m_tasks.value(taskId);
    if (task) {
        // Events are searched first, then conditions, then actions; the first item with a matching
        // id handles the command.
        if (IfSchedulerEvent* event = task->findEvent(itemId))
            event->handleCommand(cmd);
        else if (IfSchedulerEvent* condition = task->findCondition(itemId))
            condition->handleCommand(cmd);
        else if (IfSchedulerAction* action = task->findAction(itemId))
            action->handleCommand(cmd);
    }
    cmd->complete(false);
}
