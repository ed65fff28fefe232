#include "QPtzIrisActionFactory.h"

QPtzIrisActionFactory::QPtzIrisActionFactory(KovInterface* kov, int flags)
    : QFixedListActionFactory(kov, flags, QStringLiteral("PtzIris"), QStringLiteral(""))
{
    add(QStringLiteral("iris_open"), tr("Open iris"));
    add(QStringLiteral("iris_close"), tr("Close iris"));
}

QAction* QPtzIrisActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    // LATER (QPtzIrisAction, with the PTZ manager of issue 30): the action made with (root, lastFields(id), params,
    // parent).
    Q_UNUSED(parent)
    Q_UNUSED(id)
    Q_UNUSED(params)
    return nullptr;
}
