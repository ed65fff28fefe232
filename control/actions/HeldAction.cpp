/*
 * An action counts as held only if it is checkable and carries a true uncheckAfterRelease
 * property.
 */
#include "HeldAction.h"

#include <QAction>
#include <QVariant>

bool isHeldAction(const QAction* action)
{
    if (!action || !action->isCheckable())
        return false;
    const QVariant hold = action->property("uncheckAfterRelease");
    return hold.isValid() && hold.toBool();
}
