/*
 * Registers the two focus parameters with the fixed-list base under "PtzFocus" and builds actions
 * from an id's last dotted field: "PtzFocus.focus_far" gives "focus_far".
 */
#include "QPtzFocusActionFactory.h"

#include "QPtzFocusAction.h"

QPtzFocusActionFactory::QPtzFocusActionFactory(KovInterface* kov, int flags)
    : QFixedListActionFactory(kov, flags, QStringLiteral("PtzFocus"), QStringLiteral(""))
{
    add(QStringLiteral("focus_near"), tr("Focus near"));
    add(QStringLiteral("focus_far"), tr("Focus far"));
}

QAction* QPtzFocusActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    return new QPtzFocusAction(m_kov, lastFields(id), params, parent);
}
