#include "QPtzFocusActionFactory.h"

QPtzFocusActionFactory::QPtzFocusActionFactory(KovInterface* kov, int flags)
    : QFixedListActionFactory(kov, flags, QStringLiteral("PtzFocus"), QStringLiteral(""))
{
    add(QStringLiteral("focus_near"), tr("Focus near"));
    add(QStringLiteral("focus_far"), tr("Focus far"));
}

QAction* QPtzFocusActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    // LATER (QPtzFocusAction, with the PTZ manager of issue 30): the action made with (root, lastFields(id), params,
    // parent).
    Q_UNUSED(parent)
    Q_UNUSED(id)
    Q_UNUSED(params)
    return nullptr;
}
