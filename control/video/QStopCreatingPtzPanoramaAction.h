#pragma once

#include "QIfPtr.h"

#include <QAction>

class IfVideoChannel;
class KovInterface;

// "Stop creating PTZ panorama" in a cell's menu: tells the camera's server
// to stop building its panorama.
class QStopCreatingPtzPanoramaAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QStopCreatingPtzPanoramaAction)

public:
    QStopCreatingPtzPanoramaAction(KovInterface* kov, const QString& channelName, QObject* parent);
    ~QStopCreatingPtzPanoramaAction() override;

public slots:
    void stpCreatingPanorama();

private:
    KovInterface* m_kov;
    QIfPtr<IfVideoChannel> m_channel;
};
