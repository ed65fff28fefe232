#include "QPtzSpeedActionFactory.h"

QPtzSpeedActionFactory::QPtzSpeedActionFactory(KovInterface* kov, int flags)
    : QFixedListActionFactory(kov, flags, QStringLiteral("PtzSpeed"), QStringLiteral("speed_"))
{
    add(QStringLiteral("slow"), tr("Slow"));
    add(QStringLiteral("normal"), tr("Normal"));
    add(QStringLiteral("fast"), tr("Fast"));
}

QAction* QPtzSpeedActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    // LATER (QPtzSpeedAction, with the PTZ manager of issue 30): the action made with (root, lastFields(id), params,
    // parent).
    Q_UNUSED(parent)
    Q_UNUSED(id)
    Q_UNUSED(params)
    return nullptr;
}
