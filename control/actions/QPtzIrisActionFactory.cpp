/*
 * Registers the two iris parameters with the fixed-list base under "PtzIris" and builds actions
 * from an id's last dotted field: "PtzIris.iris_close" gives "iris_close".
 */
#include "QPtzIrisActionFactory.h"

#include "QPtzIrisAction.h"

QPtzIrisActionFactory::QPtzIrisActionFactory(KovInterface* kov, int flags)
    : QFixedListActionFactory(kov, flags, QStringLiteral("PtzIris"), QStringLiteral(""))
{
    add(QStringLiteral("iris_open"), tr("Open iris"));
    add(QStringLiteral("iris_close"), tr("Close iris"));
}

QAction* QPtzIrisActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    return new QPtzIrisAction(m_kov, lastFields(id), params, parent);
}
