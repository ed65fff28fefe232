/*
 * A QAction that takes its icon from the icon manager when one is available and re-emits its own
 * trigger as triggered(m_url), carrying the stored bookmark address.
 */
#include "QBrowserFavoritesAction.h"

#include "IconManagerInterface.h"
#include "KovInterface.h"

QBrowserFavoritesAction::QBrowserFavoritesAction(KovInterface* kov, const QString& name, QObject* parent)
    : QAction(name, parent)
{
    if (IconManagerInterface* icons = kov ? kov->iconManager() : nullptr)
        setIcon(icons->icon(QStringLiteral("favorites"), 0));
    connect(this, &QAction::triggered, this, &QBrowserFavoritesAction::onTriggered);
}

void QBrowserFavoritesAction::onTriggered()
{
    emit triggered(m_url);
}
