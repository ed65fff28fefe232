/*
 * Maps "iris_open" and "iris_close" to +1 and -1, then sends moveIris with that sign times the
 * speed while held, and 0 on release or on deletion while held.
 */
#include "QPtzIrisAction.h"

#include "PTZManagerInterface.h"

QPtzIrisAction::QPtzIrisAction(KovInterface* kov, const QString& param, const QVariantHash& params,
                               QObject* parent)
    : QPtzAction(kov, param, params, parent)
{
    m_direction = directionOf(QStringLiteral("iris_open"), tr("Open iris"),
                              QStringLiteral("iris_close"), tr("Close iris"));
}

QPtzIrisAction::~QPtzIrisAction()
{
    stopIfHeld();
}

void QPtzIrisAction::performAction(bool ok)
{
    runDirected(&PTZManagerInterface::moveIris, m_direction, ok);
}
