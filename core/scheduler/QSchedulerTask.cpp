/*
 * Keeps one task's events, conditions and actions in id-ordered maps, loads them from the task's
 * settings group through the item factory, and decides whether the task is active. Every change
 * that can alter that outcome runs evaluate: construction, the enabled flag, adding or removing an
 * event or condition, and update calls from items. evaluate begins all actions on the rise to
 * active and ends them on the fall, and m_active makes each run once per edge. trigger passes
 * one-shot signals straight to the actions while the task is enabled and its conditions hold. Adds
 * and removes save the id lists at once.
 */
#include "QSchedulerTask.h"

#include "IfApp.h"
#include "IfSchedulerAction.h"
#include "IfSchedulerEvent.h"
#include "IfSchedulerItemFactory.h"
#include "QSchedulerItems.h"

#include <QDomDocument>
#include <QDomElement>

#include <utility>

namespace {

const QString kName = QStringLiteral("name");
const QString kEnabled = QStringLiteral("enabled");
const QString kEvents = QStringLiteral("events");
const QString kConditions = QStringLiteral("conditions");
const QString kActions = QStringLiteral("actions");

// The type name of an item id: the id without its last dotted section.
QString typeOf(const QString& itemId)
{
    // Drops the last dotted part of the id: "a.b.3" gives "a.b".
    return itemId.section(QLatin1Char('.'), 0, -2);
}

template <class Item>
void appendItems(const QMap<QString, Item*>& items, QDomNode& parent)
{
    // Elements must be made by the document that owns parent, and parent may itself be that
    // document.
    QDomDocument document = parent.isDocument() ? parent.toDocument() : parent.ownerDocument();
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        QDomElement element = document.createElement(QStringLiteral("item"));
        element.setAttribute(QStringLiteral("text"), it.value()->description());
        element.setAttribute(QStringLiteral("icon"), it.key());
        element.setAttribute(QStringLiteral("object"), it.key());
        parent.appendChild(element);
    }
}

template <class Item>
void destroyAll(QMap<QString, Item*>& items)
{
    // The map is emptied before any destroy runs. A destroy that calls back into the task, for
    // instance through update, which evaluates, then walks an empty map instead of items already
    // destroyed.
    const QMap<QString, Item*> doomed = std::exchange(items, {});
    for (Item* item : doomed)
        item->destroy();
}

} // namespace

QSchedulerTask::QSchedulerTask(IfApp* app, IfSettings* settings, const QString& id)
    : m_app(app)
    , m_settings(settings)
    , m_id(id)
{
    // load runs before evaluate, so the first evaluation sees the stored flag and items. An event
    // already active at construction begins the actions here.
    load();
    evaluate();
}

QSchedulerTask::~QSchedulerTask()
{
    endActions();
    // Events and conditions go after the actions were ended. Should one call update while being
    // destroyed, evaluate finds no event holding and m_active already false, so it touches no
    // action.
    destroyAll(m_events);
    destroyAll(m_conditions);
    destroyAll(m_actions);
}

void QSchedulerTask::load()
{
    if (!m_settings)
        return;
    m_name = m_settings->value(kName, QString()).toString();
    // A missing flag means enabled. Without a settings group the task stays disabled and has no
    // items.
    m_enabled = m_settings->value(kEnabled, true).toBool();

    // Without a factory the name and flag load but no items do, so the task starts empty.
    IfSchedulerItemFactory* factory = m_app ? m_app->schedulerItemFactory() : nullptr;
    if (!factory)
        return;
    IfTaskScheduler* scheduler = m_app->taskScheduler();
    // Events and conditions come from the same factory call. The map they land in decides their
    // role: any one event suffices, every condition must hold.
    loadItems(kEvents, QStringLiteral("event"), m_events, [&](const QString& type, IfSettings* group, const QString& id) {
        return factory->createEvent(type, this, group, scheduler, id);
    });
    loadItems(kConditions, QStringLiteral("condition"), m_conditions, [&](const QString& type, IfSettings* group, const QString& id) {
        return factory->createEvent(type, this, group, scheduler, id);
    });
    loadItems(kActions, QStringLiteral("action"), m_actions, [&](const QString& type, IfSettings* group, const QString& id) {
        return factory->createAction(type, this, group, scheduler, id);
    });
}

// Items of a type the factory does not know are left out; their ids go from
// the list with the next save, their settings groups stay. An id listed twice
// makes one item only: a second one would be lost from the map, and with it
// the only way to end and destroy it. The list comes from a shared settings
// file, so each id left out is logged.
template <class Item, class Create>
void QSchedulerTask::loadItems(const QString& key, const QString& kind, QMap<QString, Item*>& items, Create create)
{
    // Each id in the list also names the child group that holds that item's settings.
    const QStringList ids = m_settings->value(key, QVariant()).toStringList();
    for (const QString& id : ids) {
        const QString where = QStringLiteral("Task %1: stored %2 %3")
                                  .arg(QSchedulerItems::quoted(m_id, QSchedulerItems::ShownChars), kind,
                                       QSchedulerItems::quoted(id, QSchedulerItems::ShownChars));
        if (items.contains(id)) {
            QSchedulerItems::log(m_app, where + QStringLiteral(" is listed twice: loaded once"));
            continue;
        }
        IfSettings* opened = nullptr;
        // An id whose child group cannot be opened is skipped without a log line.
        if (!m_settings->openChild(id, &opened))
            continue;
        QIfPtr<IfSettings> group;
        // adopt takes over the reference openChild returned. group releases it at the end of this
        // pass, so an item keeps the group alive only through its own reference.
        group.adopt(opened);
        // The factory gets the type from the id, so ids of one type differ only in their last
        // dotted section.
        Item* item = create(typeOf(id), group.get(), id);
        if (!item) {
            QSchedulerItems::log(m_app, where + QStringLiteral(" skipped: no item of type %1 can be made")
                                                    .arg(QSchedulerItems::quoted(typeOf(id), QSchedulerItems::ShownChars)));
            continue;
        }
        items.insert(id, item);
    }
}

void QSchedulerTask::save()
{
    if (!m_settings)
        return;
    m_settings->setValue(kName, m_name);
    m_settings->setValue(kEnabled, m_enabled);
    // Each list is written ascending, as the maps keep it, whatever order the stored list had.
    m_settings->setValue(kEvents, eventIds());
    m_settings->setValue(kConditions, conditionIds());
    m_settings->setValue(kActions, actionIds());
}

void QSchedulerTask::trigger(int arg)
{
    // Events play no part here: only the enabled flag and the conditions count, and m_active is
    // neither checked nor changed.
    if (!m_enabled || !conditionsActive())
        return;
    for (IfSchedulerAction* action : qAsConst(m_actions))
        action->trigger(arg);
}

void QSchedulerTask::update(IfSchedulerEvent*)
{
    evaluate();
}

void QSchedulerTask::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // Disabling ends begun actions through evaluate. Enabling may begin them at once if the events
    // and conditions already hold.
    save();
    evaluate();
}

bool QSchedulerTask::addEvent(const QString& id, IfSchedulerEvent* event)
{
    // A null item or a taken id returns false with nothing changed, and the caller keeps the item.
    if (!event || m_events.contains(id))
        return false;
    m_events.insert(id, event);
    save();
    evaluate();
    return true;
}

bool QSchedulerTask::addCondition(const QString& id, IfSchedulerEvent* condition)
{
    if (!condition || m_conditions.contains(id))
        return false;
    m_conditions.insert(id, condition);
    save();
    evaluate();
    return true;
}

bool QSchedulerTask::addAction(const QString& id, IfSchedulerAction* action)
{
    if (!action || m_actions.contains(id))
        return false;
    m_actions.insert(id, action);
    save();
    return true;
}

bool QSchedulerTask::removeEvent(const QString& id)
{
    // take removes the entry before destroy, so the evaluate below no longer sees the destroyed
    // item.
    IfSchedulerEvent* event = m_events.take(id);
    if (!event)
        return false;
    event->destroy();
    // The item's child group goes too, so a later item with the same id starts from empty
    // settings.
    removeSettingsGroup(id);
    save();
    evaluate();
    return true;
}

bool QSchedulerTask::removeCondition(const QString& id)
{
    IfSchedulerEvent* condition = m_conditions.take(id);
    if (!condition)
        return false;
    condition->destroy();
    removeSettingsGroup(id);
    save();
    evaluate();
    return true;
}

bool QSchedulerTask::removeAction(const QString& id)
{
    IfSchedulerAction* action = m_actions.take(id);
    if (!action)
        return false;
    if (m_active)
        action->end();
    action->destroy();
    removeSettingsGroup(id);
    save();
    return true;
}

void QSchedulerTask::removeSettingsGroup(const QString& id)
{
    if (m_settings)
        m_settings->removeChild(id);
}

void QSchedulerTask::writeItems(int kind, QDomNode& parent)
{
    // A null parent gets nothing, and a kind other than the three listed writes nothing.
    if (parent.isNull())
        return;
    switch (kind) {
    case IfSchedulerItemFactory::Events:
        appendItems(m_events, parent);
        break;
    case IfSchedulerItemFactory::Conditions:
        appendItems(m_conditions, parent);
        break;
    case IfSchedulerItemFactory::Actions:
        appendItems(m_actions, parent);
        break;
    default:
        break;
    }
}

bool QSchedulerTask::conditionsActive() const
{
    // With no conditions this is true, so such a task depends on its events alone.
    for (IfSchedulerEvent* condition : m_conditions) {
        if (!condition->isActive())
            return false;
    }
    return true;
}

bool QSchedulerTask::eventActive() const
{
    // With no events this is false, so such a task never becomes active, though trigger can still
    // reach its actions.
    for (IfSchedulerEvent* event : m_events) {
        if (event->isActive())
            return true;
    }
    return false;
}

void QSchedulerTask::evaluate()
{
    // Example: the task is enabled, conditions A and B hold, and one of two events holds, so the
    // actions begin. If A then drops, its update brings the task back here and the actions end.
    if (m_enabled && conditionsActive() && eventActive())
        beginActions();
    else
        endActions();
}

void QSchedulerTask::beginActions()
{
    // A second rising evaluation does not begin the actions twice.
    if (m_active)
        return;
    for (IfSchedulerAction* action : qAsConst(m_actions))
        action->begin();
    m_active = true;
}

void QSchedulerTask::endActions()
{
    if (!m_active)
        return;
    // Actions end in the same ascending id order they began in, not in reverse.
    for (IfSchedulerAction* action : qAsConst(m_actions))
        action->end();
    m_active = false;
}
