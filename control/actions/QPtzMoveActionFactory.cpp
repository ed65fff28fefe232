#include "QPtzMoveActionFactory.h"

QPtzMoveActionFactory::QPtzMoveActionFactory(KovInterface* kov, int flags)
    : QFixedListActionFactory(kov, flags, QStringLiteral("PtzMove"), QStringLiteral(""))
{
    add(QStringLiteral("left"), tr("Left"));
    add(QStringLiteral("right"), tr("Right"));
    add(QStringLiteral("up"), tr("Up"));
    add(QStringLiteral("down"), tr("Down"));
    add(QStringLiteral("up_left"), tr("Up Left"));
    add(QStringLiteral("up_right"), tr("Up Right"));
    add(QStringLiteral("down_left"), tr("Down Left"));
    add(QStringLiteral("down_right"), tr("Down Right"));
}

QAction* QPtzMoveActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    // LATER (QPtzMoveAction, with the PTZ manager of issue 30): the action made with (root, lastFields(id), params,
    // parent).
    Q_UNUSED(parent)
    Q_UNUSED(id)
    Q_UNUSED(params)
    return nullptr;
}
