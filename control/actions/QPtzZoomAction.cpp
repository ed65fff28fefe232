/*
 * Zooms the camera in or out through the PTZ manager while the action is held. The direction comes
 * from the parameter once, at construction.
 */
#include "QPtzZoomAction.h"

#include "PTZManagerInterface.h"

QPtzZoomAction::QPtzZoomAction(KovInterface* kov, const QString& param, const QVariantHash& params, QObject* parent)
    : QPtzAction(kov, param, params, parent)
{
    // The two id and title pairs give directionOf the only parameters it knows. Any other
    // parameter leaves the direction at 0, as the header states.
    m_direction = directionOf(QStringLiteral("zoom_in"), tr("Zoom in"),
                              QStringLiteral("zoom_out"), tr("Zoom out"));
}

QPtzZoomAction::~QPtzZoomAction()
{
    // Keeps a motion started by a held action from running on after the action is deleted.
    stopIfHeld();
}

void QPtzZoomAction::performAction(bool ok)
{
    // Hands the zoom member of the PTZ manager and the stored direction to the base helper,
    // together with ok.
    runDirected(&PTZManagerInterface::zoom, m_direction, ok);
}
