/*
 * Registers the control's GUI scheduler actions with core's item factory and keeps a map of layout
 * titles that the actions read from core's threads. collectTitles walks the layout tree
 * recursively to build that map. refreshTitles builds a fresh map without holding the lock and
 * swaps it in under the mutex, so layoutTitle callers only ever wait for the swap. bindLayouts
 * reconnects to the current layout manager's change signal and refreshes at once.
 */
#include "QSchedulerGuiActions.h"

#include "IfSchedulerGuiCommands.h"
#include "IfSchedulerItemFactory.h"
#include "KovInterface.h"
#include "QGridLayoutManager.h"
#include "QSchedulerActionFactory1.h"
#include "QSchedulerAudioAction.h"
#include "QSchedulerPlaySoundAction.h"
#include "QSchedulerShowLayoutAction.h"
#include "QSchedulerShowMessageAction.h"

#include <QCoreApplication>
#include <QDomElement>
#include <QMutexLocker>

namespace {

// The walk is depth-first, a parent before its children. When an object id appears twice, the
// first element reached keeps its text. An element without an object attribute adds nothing, but
// its children are still walked.
void collectTitles(const QDomElement& element, QHash<QString, QString>* titles)
{
    const QString object = element.attribute(QStringLiteral("object"));
    if (!object.isEmpty() && !titles->contains(object))
        titles->insert(object, element.attribute(QStringLiteral("text")));
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        collectTitles(child, titles);
}

template <class T, class SetIf, class GetIf>
void addAction(IfSchedulerItemFactory* items, QSchedulerGuiActions* actions, const char* type, const char* title,
               const char* icon, const char* config)
{
    // The title is translated in the "QKov" context, matching the QT_TRANSLATE_NOOP marks at the
    // call sites.
    auto* factory = new QSchedulerActionFactory1<QSchedulerGuiActions, T, SetIf, GetIf>(
        actions, QCoreApplication::translate("QKov", title), QString::fromLatin1(icon), QString::fromLatin1(config));
    // When the item factory refuses the key, the new factory is destroyed here, so a refused
    // registration leaves nothing behind.
    if (!items->addAction(QStringLiteral("gui"), QString::fromLatin1(type), factory))
        factory->destroy();
}

} // namespace

QSchedulerGuiActions::QSchedulerGuiActions(KovInterface* kov, QObject* parent) : QObject(parent), m_kov(kov)
{
    bindLayouts();
}

void QSchedulerGuiActions::bindLayouts()
{
    // Dropping the old connection first means a repeated bindLayouts never leaves two connections
    // firing refreshTitles.
    disconnect(m_layoutsChanged);
    if (QGridLayoutManager* layouts = m_kov ? m_kov->layouts() : nullptr)
        m_layoutsChanged =
            connect(layouts, &QGridLayoutManager::layoutChanged, this, &QSchedulerGuiActions::refreshTitles);
    // The titles are refreshed even without a layout manager, which empties them.
    refreshTitles();
}

QSchedulerGuiActions::~QSchedulerGuiActions() = default;

void QSchedulerGuiActions::registerWith(IfSchedulerItemFactory* items)
{
    if (!items)
        return;
    items->addGroup(QStringLiteral("gui"), QStringLiteral("GUI"));
    addAction<QSchedulerShowLayoutAction, IfSetLayoutAction, IfGetLayoutAction>(
        items, this, "SchedulerLayoutAction", QT_TRANSLATE_NOOP("QKov", "Show layout"), "layout",
        "SchedulerLayoutActionConfig");
    addAction<QSchedulerShowMessageAction, IfSetMessageAction, IfGetMessageAction>(
        items, this, "SchedulerMessageAction", QT_TRANSLATE_NOOP("QKov", "Show message"), "message",
        "SchedulerMessageActionConfig");
    addAction<QSchedulerAudioAction, IfSetAudioAction, IfGetAudioAction>(
        items, this, "SchedulerAudioAction", QT_TRANSLATE_NOOP("QKov", "Set audio channel"), "audio",
        "SchedulerAudioActionConfig");
    // The play-sound action reuses the audio action's icon "audio".
    addAction<QSchedulerPlaySoundAction, IfSetPlaySoundAction, IfGetPlaySoundAction>(
        items, this, "SchedulerPlaySoundAction", QT_TRANSLATE_NOOP("QKov", "Play sound"), "audio",
        "SchedulerPlaySoundActionConfig");
}

QString QSchedulerGuiActions::layoutTitle(const QString& id) const
{
    QMutexLocker lock(&m_mutex);
    // For an unknown id, QHash::value returns an empty string.
    return m_titles.value(id);
}

void QSchedulerGuiActions::refreshTitles()
{
    // The new map is built before the lock is taken.
    QHash<QString, QString> titles;
    if (QGridLayoutManager* layouts = m_kov ? m_kov->layouts() : nullptr)
        collectTitles(layouts->layouts(), &titles);
    QMutexLocker lock(&m_mutex);
    m_titles.swap(titles);
}
