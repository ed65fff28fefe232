/*
 * Makes window-show actions and lists one item per live window, each with the id window. plus the
 * window name.
 */
#include "QWindowShowActionFactory.h"

#include "QWindowShowAction.h"
#include "WindowListing.h"

#include <new>

QAction* QWindowShowActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    // The id is first cut down to its window name, so window.Main gives an action for Main.
    return new (std::nothrow) QWindowShowAction(m_kov, windowName(id), params, parent);
}

void QWindowShowActionFactory::listItems(QDomNode& parent)
{
    listWindows(m_kov, [&](const QString& name, const QString& title) {
        appendItem(parent, QStringLiteral("window.") + name, tr("Show \"%1\"").arg(title), QStringLiteral("monitor"));
    });
}

QString QWindowShowActionFactory::windowName(const QString& id)
{
    return id.section(QLatin1Char('.'), 1);
}
