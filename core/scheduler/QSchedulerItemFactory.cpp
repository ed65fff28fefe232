/*
 * Keeps the scheduler's registry of item types. A DOM tree of groups and their types serves
 * listing, maps from type name to event or action factory serve creation, and a map from command
 * interface id to dispatcher serves routing. A group must be added before the types filed under
 * it. On connection every factory registers its command ids, and dispatch then finds a command's
 * task and item ids through them. One mutex guards the tree and all three maps, and calls to
 * factories that call back in are made outside it. The factories this object accepts are destroyed
 * with it.
 */
#include "QSchedulerItemFactory.h"

#include "CoreDomDocument.h"
#include "IfCmdBase.h"
#include "IfSchedulerActionFactory.h"
#include "IfSchedulerEventFactory.h"
#include "QueryAnswer.h"

#include <QMutexLocker>
#include <QTextStream>
#include <QVector>

namespace {

const QString kItem = QStringLiteral("item");
const QString kCategory = QStringLiteral("category");
const QString kText = QStringLiteral("text");
const QString kObject = QStringLiteral("object");
const QString kConfig = QStringLiteral("config");
const QString kIcon = QStringLiteral("icon");
// Marks the type elements of the action table inside the registry tree, so
// that a name registered as an event and as an action is listed once in each
// list, with its own factory's texts. Lists never carry it.
const QString kActionMark = QStringLiteral("action");

} // namespace

QSchedulerItemFactory::QSchedulerItemFactory(IfApp* app)
    : m_app(app)
{
    // Groups hang under this root and types under groups, all as "item" elements told apart by
    // their attributes.
    m_root = m_document.createElement(kItem);
}

QSchedulerItemFactory::~QSchedulerItemFactory()
{
    // Only accepted factories are in these maps. m_commands merely points at dispatchers and
    // destroys none.
    for (IfSchedulerEventFactory* factory : qAsConst(m_events))
        factory->destroy();
    for (IfSchedulerActionFactory* factory : qAsConst(m_actions))
        factory->destroy();
    m_events.clear();
    m_actions.clear();
    m_commands.clear();
}

bool QSchedulerItemFactory::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfSchedulerItemFactory::IID || id == IfUnknownInterface::IID)
        return QueryAnswer::give<IfSchedulerItemFactory>(out, this);
    if (id == IfSchedulerItemFactoryEx::IID)
        return QueryAnswer::give<IfSchedulerItemFactoryEx>(out, this);
    return QueryAnswer::refuse(out);
}

QDomElement QSchedulerItemFactory::findGroup(const QString& category) const
{
    // A linear scan of the root's group elements; a null element means no such group. Every caller
    // holds the lock.
    for (QDomElement group = m_root.firstChildElement(kItem); !group.isNull();
         group = group.nextSiblingElement(kItem)) {
        if (group.attribute(kCategory) == category)
            return group;
    }
    return QDomElement();
}

void QSchedulerItemFactory::appendType(const QDomElement& group, const QString& type, const QString& config,
                                       const QString& text, const QString& icon, bool action)
{
    QDomElement element = m_document.createElement(kItem);
    element.setAttribute(kObject, type);
    element.setAttribute(kConfig, config);
    element.setAttribute(kText, text);
    element.setAttribute(kIcon, icon);
    if (action)
        element.setAttribute(kActionMark, QStringLiteral("1"));
    // QDomElement is a handle to a shared node, so appending through this non-const copy changes
    // the tree that `group` refers to.
    QDomElement parent = group;
    parent.appendChild(element);
}

bool QSchedulerItemFactory::addGroup(const QString& category, const QString& text)
{
    QMutexLocker locker(&m_mutex);
    // A category that is already present is refused, and its first text stays.
    if (!findGroup(category).isNull())
        return false;
    QDomElement group = m_document.createElement(kItem);
    group.setAttribute(kCategory, category);
    group.setAttribute(kText, text);
    m_root.appendChild(group);
    return true;
}

bool QSchedulerItemFactory::addEvent(const QString& category, const QString& type, IfSchedulerEventFactory* factory)
{
    if (!factory)
        return false;
    QMutexLocker locker(&m_mutex);
    const QDomElement group = findGroup(category);
    // A duplicate type name is refused even in another group, and a non-empty category needs its
    // group. With an empty category the factory still serves createEvent and registers its
    // commands, but no element is added, so writeItems never lists it.
    if (m_events.contains(type) || (!category.isEmpty() && group.isNull()))
        return false;
    m_events.insert(type, factory);
    if (!category.isEmpty())
        appendType(group, type, factory->config(), factory->text(), factory->icon(), false);
    return true;
}

bool QSchedulerItemFactory::addAction(const QString& category, const QString& type,
                                      IfSchedulerActionFactory* factory)
{
    if (!factory)
        return false;
    QMutexLocker locker(&m_mutex);
    const QDomElement group = findGroup(category);
    // Actions have a name space of their own, so one name can be both an event and an action; the
    // mark keeps their elements apart.
    if (m_actions.contains(type) || (!category.isEmpty() && group.isNull()))
        return false;
    m_actions.insert(type, factory);
    if (!category.isEmpty())
        appendType(group, type, factory->config(), factory->text(), factory->icon(), true);
    return true;
}

bool QSchedulerItemFactory::writeItems(QDomNode& parent, const QString& category, int kind)
{
    if (parent.isNull())
        return false;
    QDomDocument document = coreDocumentOf(parent);
    QMutexLocker locker(&m_mutex);
    for (QDomElement group = m_root.firstChildElement(kItem); !group.isNull();
         group = group.nextSiblingElement(kItem)) {
        if (!category.isEmpty() && group.attribute(kCategory) != category)
            continue;
        // A shallow import brings the group's attributes but not its types, which are added one by
        // one below.
        QDomNode copy = document.importNode(group, false);
        bool any = false;
        for (QDomElement type = group.firstChildElement(kItem); !type.isNull(); type = type.nextSiblingElement(kItem)) {
            const QString name = type.attribute(kObject);
            const bool action = type.hasAttribute(kActionMark);
            bool listed = false;
            // Event and condition requests see only unmarked elements and action requests only
            // marked ones; any other kind lists nothing but still returns true. A factory of kind
            // 1 asked with kind 2 gives 1 & 2 = 0 and is skipped.
            if ((kind == Events || kind == Conditions) && !action) {
                IfSchedulerEventFactory* factory = m_events.value(name);
                listed = factory && (factory->kind() & kind) != 0 && factory->isListed();
            } else if (kind == Actions && action) {
                IfSchedulerActionFactory* factory = m_actions.value(name);
                listed = factory && factory->isListed();
            }
            if (listed) {
                QDomElement entry = document.importNode(type, false).toElement();
                // The mark is internal to the registry, so it is stripped from the copy.
                entry.removeAttribute(kActionMark);
                copy.appendChild(entry);
                any = true;
            }
        }
        // A group with no listed type is left out entirely.
        if (any)
            parent.appendChild(copy);
    }
    return true;
}

IfSchedulerAction* QSchedulerItemFactory::createAction(const QString& type, IfSchedulerTask* task,
                                                       IfSettings* settings, IfTaskScheduler* scheduler,
                                                       const QString& id)
{
    QMutexLocker locker(&m_mutex);
    IfSchedulerActionFactory* factory = m_actions.value(type);
    // An unknown type gives null, and the factory's create runs while the lock is held.
    return factory ? factory->create(task, settings, scheduler, id) : nullptr;
}

IfSchedulerEvent* QSchedulerItemFactory::createEvent(const QString& type, IfSchedulerTask* task,
                                                     IfSettings* settings, IfTaskScheduler* scheduler,
                                                     const QString& id)
{
    QMutexLocker locker(&m_mutex);
    IfSchedulerEventFactory* factory = m_events.value(type);
    return factory ? factory->create(task, settings, scheduler, id) : nullptr;
}

bool QSchedulerItemFactory::dispatch(IfCmdBase* cmd, QString& taskId, QString& itemId)
{
    if (!cmd)
        return false;
    QMutexLocker locker(&m_mutex);
    // Commands are looked up by interface id, and the dispatcher found fills taskId and itemId
    // while the lock is held.
    const auto found = m_commands.find(*cmd->iid());
    if (found == m_commands.end())
        return false;
    return found->second->dispatch(cmd, taskId, itemId);
}

// Called by the factories from onConnected, which holds no lock while it
// calls them; the lock keeps the table whole against a dispatch.
bool QSchedulerItemFactory::registerCommand(const Uuid& commandId, IfSchedulerCmdDispatch* dispatcher)
{
    if (!dispatcher)
        return false;
    QMutexLocker locker(&m_mutex);
    // The first dispatcher for an id keeps it; a later one for the same id gets false and leaves
    // the table unchanged.
    return m_commands.emplace(commandId, dispatcher).second;
}

// The tables are copied under the lock, because the control may register
// from its own thread meanwhile, and the factories are called outside it,
// because they call back into registerCommand. A factory, once accepted,
// lives as long as this object, so the copied pointers stay valid.
void QSchedulerItemFactory::onConnected()
{
    QVector<IfSchedulerEventFactory*> events;
    QVector<IfSchedulerActionFactory*> actions;
    {
        QMutexLocker locker(&m_mutex);
        events = QVector<IfSchedulerEventFactory*>::fromList(m_events.values());
        actions = QVector<IfSchedulerActionFactory*>::fromList(m_actions.values());
    }
    for (IfSchedulerEventFactory* factory : qAsConst(events))
        factory->registerCommands(this);
    for (IfSchedulerActionFactory* factory : qAsConst(actions))
        factory->registerCommands(this);
}

void QSchedulerItemFactory::onDisconnected()
{
    // Uses the same copy-then-call pattern as onConnected, so a factory being told of the
    // disconnection may call back in.
    QVector<IfSchedulerEventFactory*> events;
    QVector<IfSchedulerActionFactory*> actions;
    {
        QMutexLocker locker(&m_mutex);
        events = QVector<IfSchedulerEventFactory*>::fromList(m_events.values());
        actions = QVector<IfSchedulerActionFactory*>::fromList(m_actions.values());
    }
    for (IfSchedulerEventFactory* factory : qAsConst(events))
        factory->onDisconnected();
    for (IfSchedulerActionFactory* factory : qAsConst(actions))
        factory->onDisconnected();
}

QString QSchedulerItemFactory::factoryList(IfSchedulerItemFactory* factory, int kind)
{
    QDomDocument document;
    QDomNode element = document.createElement(kItem);
    // An empty category lists every group. With a null factory the result is only the empty root
    // element.
    if (factory)
        factory->writeItems(element, QString(), kind);
    QString text;
    QTextStream stream(&text, QIODevice::WriteOnly);
    // The tree is serialized with an indent of 0.
    element.save(stream, 0);
    stream.flush();
    return text;
}
