/*
 * Offers a menu action that sends a stop message for panorama building to a PTZ channel, found by
 * name when the action is built.
 */
#include "QStopCreatingPtzPanoramaAction.h"

#include "IfVideoChannel.h"
#include "PtzPanoramaChannel.h"

QStopCreatingPtzPanoramaAction::QStopCreatingPtzPanoramaAction(KovInterface* kov, const QString& channelName,
                                                               QObject* parent)
    : QAction(tr("Stop creating PTZ panorama"), parent), m_kov(kov), m_channel(ptzChannelByName(kov, channelName))
{
    // When no channel is found by that name the action stays unconnected, so triggering it does
    // nothing.
    if (m_channel)
        connect(this, &QAction::triggered, this, &QStopCreatingPtzPanoramaAction::stpCreatingPanorama);
}

QStopCreatingPtzPanoramaAction::~QStopCreatingPtzPanoramaAction() = default;

void QStopCreatingPtzPanoramaAction::stpCreatingPanorama()
{
    sendEmptyPtzMessage(m_kov, m_channel.get(), "StopCreatingPtzPanoramaMsg");
}
