/*
 * Offers the three PTZ speeds, slow, normal and fast, as a fixed list in the PtzSpeed family. Each
 * created action gets the id's lastFields as its parameter.
 */
#include "QPtzSpeedActionFactory.h"

#include "QPtzSpeedAction.h"

// The family name and the "speed_" string go to the fixed-list base. The three add calls then fill
// the list in the order it shows.
QPtzSpeedActionFactory::QPtzSpeedActionFactory(KovInterface* kov, int flags)
    : QFixedListActionFactory(kov, flags, QStringLiteral("PtzSpeed"), QStringLiteral("speed_"))
{
    add(QStringLiteral("slow"), tr("Slow"));
    add(QStringLiteral("normal"), tr("Normal"));
    add(QStringLiteral("fast"), tr("Fast"));
}

QAction* QPtzSpeedActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    return new QPtzSpeedAction(m_kov, lastFields(id), params, parent);
}
