/*
 * Registers the same eight direction parameters as the action's table, with translated texts,
 * under "PtzMove". Builds a move action from the id's last dotted field: "PtzMove.down_left" gives
 * "down_left".
 */
#include "QPtzMoveActionFactory.h"

#include "QPtzMoveAction.h"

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
    return new QPtzMoveAction(m_kov, lastFields(id), params, parent);
}
