#include "QWindowShowActionFactory.h"

#include "WindowListing.h"

QAction* QWindowShowActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    // LATER (QWindowShowAction, issue 42): the action made with (root,
    // windowName(id), params, parent).
    Q_UNUSED(parent)
    Q_UNUSED(id)
    Q_UNUSED(params)
    return nullptr;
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
