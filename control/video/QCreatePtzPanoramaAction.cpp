#include "QCreatePtzPanoramaAction.h"

#include "CurrentItemInterface.h"
#include "IfVideoChannel.h"
#include "KovInterface.h"
#include "PTZManagerInterface.h"
#include "PtzPanoramaChannel.h"

QCreatePtzPanoramaAction::QCreatePtzPanoramaAction(KovInterface* kov, const QString& channelName, QObject* parent)
    : QAction(tr("Create PTZ panorama"), parent), m_kov(kov), m_channelName(channelName),
      m_channel(ptzChannelByName(kov, channelName))
{
    if (m_channel)
        connect(this, &QAction::triggered, this, &QCreatePtzPanoramaAction::createPanorama);
}

QCreatePtzPanoramaAction::~QCreatePtzPanoramaAction() = default;

void QCreatePtzPanoramaAction::createPanorama()
{
    if (!m_channel || !m_channel->isAttached())
        return;
    // The PTZ manager zooms the current camera: this cell's camera becomes
    // current first, so that the zoom reaches the camera that builds.
    if (CurrentItemInterface* current = m_kov ? m_kov->currentItem() : nullptr)
        current->setVideoChannel(m_channelName);
    if (PTZManagerInterface* ptz = m_kov ? m_kov->ptzManager() : nullptr)
        ptz->setDomeZoom(-1000);
    if (sendEmptyPtzMessage(m_kov, m_channel.get(), "CreatePtzPanoramaMsg"))
        emit panoramaCreationStarted();
}
