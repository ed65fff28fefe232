/*
 * Makes window-current actions from ids and lists one item per live window, each with the id
 * current. plus the window name, for the action pickers.
 */
#include "QWindowCurrActionFactory.h"

#include "QWindowCurrAction.h"
#include "WindowListing.h"

#include <new>

QAction* QWindowCurrActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    // Gives null instead of throwing when allocation fails.
    return new (std::nothrow) QWindowCurrAction(m_kov, id, params, parent);
}

void QWindowCurrActionFactory::listItems(QDomNode& parent)
{
    listWindows(m_kov, [&](const QString& name, const QString& title) {
        appendItem(parent, QStringLiteral("current.") + name, tr("Activate \"%1\"").arg(title),
                   QStringLiteral("monitor"));
    });
}
