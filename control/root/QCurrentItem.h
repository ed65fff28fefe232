#pragma once

#include "CurrentItemInterface.h"

#include <QObject>
#include <QString>

class KovInterface;

// The operator's current device, video channel and audio channel, by name.
// Each change is announced once; all three are forgotten whenever the server
// connection changes state. GUI thread only.
class QCurrentItem : public QObject, public CurrentItemInterface
{
    Q_OBJECT
    Q_INTERFACES(CurrentItemInterface)
    Q_PROPERTY(QString device READ device WRITE setDevice)
    Q_PROPERTY(QString videoChannel READ videoChannel WRITE setVideoChannel)
    Q_PROPERTY(QString audioChannel READ audioChannel WRITE setAudioChannel)
    Q_DISABLE_COPY(QCurrentItem)

public:
    explicit QCurrentItem(KovInterface* root, QObject* parent = nullptr);

    // Follows an object's connectionStateChanged(bool): any change of the
    // connection clears the selection.
    void followConnection(QObject* connection);

    // CurrentItemInterface
    void setDevice(const QString& device) override;
    QString device() override;
    QString videoChannel() override;
    QString audioChannel() override;

public slots:
    void setVideoChannel(const QString& channel) override;
    void setAudioChannel(const QString& channel) override;

signals:
    void deviceChanged();
    void videoChannelChanged();
    void audioChannelChanged();

private slots:
    void onConnectionStateChanged(bool connected);

private:
    KovInterface* m_root;
    QString m_device;
    QString m_videoChannel;
    QString m_audioChannel;
};
