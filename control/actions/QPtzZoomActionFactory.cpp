/*
 * Offers zoom in and zoom out as a fixed list in the PtzZoom family and builds a QPtzZoomAction
 * for each id.
 */
#include "QPtzZoomActionFactory.h"

#include "QPtzZoomAction.h"

// Unlike the speed factory, this one passes an empty string as the base's last argument.
QPtzZoomActionFactory::QPtzZoomActionFactory(KovInterface* kov, int flags)
    : QFixedListActionFactory(kov, flags, QStringLiteral("PtzZoom"), QStringLiteral(""))
{
    add(QStringLiteral("zoom_in"), tr("Zoom in"));
    add(QStringLiteral("zoom_out"), tr("Zoom out"));
}

QAction* QPtzZoomActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    return new QPtzZoomAction(m_kov, lastFields(id), params, parent);
}
