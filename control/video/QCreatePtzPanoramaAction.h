#pragma once

#include "QIfPtr.h"

#include <QAction>

class IfVideoChannel;
class KovInterface;

// "Create PTZ panorama" in a cell's menu: makes the cell's camera the
// current one, zooms it fully out and asks its server to build the
// panorama of its whole scene.
class QCreatePtzPanoramaAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QCreatePtzPanoramaAction)

public:
    QCreatePtzPanoramaAction(KovInterface* kov, const QString& channelName, QObject* parent);
    ~QCreatePtzPanoramaAction() override;

signals:
    void panoramaCreationStarted();

public slots:
    void createPanorama();

private:
    KovInterface* m_kov;
    QString m_channelName;
    QIfPtr<IfVideoChannel> m_channel;
};
