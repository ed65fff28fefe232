#include "QPtzZoomActionFactory.h"

QPtzZoomActionFactory::QPtzZoomActionFactory(KovInterface* kov, int flags)
    : QFixedListActionFactory(kov, flags, QStringLiteral("PtzZoom"), QStringLiteral(""))
{
    add(QStringLiteral("zoom_in"), tr("Zoom in"));
    add(QStringLiteral("zoom_out"), tr("Zoom out"));
}

QAction* QPtzZoomActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    // LATER (QPtzZoomAction, with the PTZ manager of issue 30): the action made with (root, lastFields(id), params,
    // parent).
    Q_UNUSED(parent)
    Q_UNUSED(id)
    Q_UNUSED(params)
    return nullptr;
}
