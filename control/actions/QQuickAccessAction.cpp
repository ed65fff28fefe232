/*
 * Builds an action for one quick access list. It takes the list's key from the id, takes its text
 * and icon from the manager's item, and on trigger asks the manager to edit that key, which opens
 * the pop-up for that list.
 */
#include "QQuickAccessAction.h"

#include "IconManagerInterface.h"
#include "KovInterface.h"
#include "PluginManagerInterface.h"
#include "QQuickAccessManager.h"
#include "QuickAccessItemInterface.h"

// The key is the second dot-separated field of the id: "QuickAccessAction.audio" gives "audio",
// and an id with no dot gives an empty key.
QQuickAccessAction::QQuickAccessAction(KovInterface* root, const QString& id, const QVariantHash& params,
                                       QObject* parent)
    : QAction(parent)
    , m_key(id.section(QLatin1Char('.'), 1, 1))
    , m_context(params)
    , m_root(root)
    , m_manager(quickAccessManager(root))
{
    // Without a manager or an item for the key, the action returns here with no text, no icon and
    // no connection, so triggering it does nothing.
    QuickAccessItemInterface* item = m_manager ? m_manager->item(m_key) : nullptr;
    if (!item)
        return;
    if (IconManagerInterface* icons = root->iconManager())
        setIcon(icons->icon(item->id(), 0));
    setText(item->title());
    connect(this, &QAction::triggered, this, &QQuickAccessAction::invoke);
}

void QQuickAccessAction::invoke()
{
    // m_manager is a QPointer, so it reads as null once the manager is deleted, and the call is
    // skipped.
    if (m_manager)
        m_manager->edit(m_key);
}
