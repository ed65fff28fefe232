/*
 * Maps "focus_near" and "focus_far" to +1 and -1, then sends changeFocus with that sign times the
 * speed while held, and 0 on release or on deletion while held.
 */
#include "QPtzFocusAction.h"

#include "PTZManagerInterface.h"

QPtzFocusAction::QPtzFocusAction(KovInterface* kov, const QString& param, const QVariantHash& params,
                                 QObject* parent)
    : QPtzAction(kov, param, params, parent)
{
    m_direction = directionOf(QStringLiteral("focus_near"), tr("Focus near"),
                              QStringLiteral("focus_far"), tr("Focus far"));
}

QPtzFocusAction::~QPtzFocusAction()
{
    stopIfHeld();
}

void QPtzFocusAction::performAction(bool ok)
{
    runDirected(&PTZManagerInterface::changeFocus, m_direction, ok);
}
