#include "QWindowCurrActionFactory.h"

#include "WindowListing.h"

QAction* QWindowCurrActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    // LATER (QWindowCurrAction, issue 42): the action made with (root, id,
    // params, parent).
    Q_UNUSED(parent)
    Q_UNUSED(id)
    Q_UNUSED(params)
    return nullptr;
}

void QWindowCurrActionFactory::listItems(QDomNode& parent)
{
    listWindows(m_kov, [&](const QString& name, const QString& title) {
        appendItem(parent, QStringLiteral("current.") + name, tr("Activate \"%1\"").arg(title),
                   QStringLiteral("monitor"));
    });
}
