#pragma once

#include "PTZManagerInterface.h"
#include "QIfPtr.h"

#include <QObject>

class IfVideoChannel;
class KovInterface;

// Drives the PTZ camera of the current video channel: each request becomes
// one core message or command sent to the channel's proxy, as it is given.
// Follows the current item; a change first stops what still runs on the old
// channel. Made without a root (by the class factory) it binds nothing and
// every request does nothing. GUI thread only.
class QPtzManager : public QObject, public PTZManagerInterface
{
    Q_OBJECT
    Q_CLASSINFO("ClassID", "{3C3F0217-2A83-40bc-80C5-DF59F4D9E2B8}")
    Q_CLASSINFO("InterfaceID", "{C36E89BD-B546-4db8-B83E-AFFC9E74254E}")
    Q_CLASSINFO("EventsID", "{A93F6DDF-451E-4f3f-BBCF-0E33A7D4D3C5}")
    Q_CLASSINFO("ToSuperClass", "QPtzManager")
    Q_INTERFACES(PTZManagerInterface)
    Q_PROPERTY(int speed READ speed WRITE setSpeed NOTIFY speedChanged)
    Q_DISABLE_COPY(QPtzManager)

public:
    explicit QPtzManager(KovInterface* root = nullptr, QObject* parent = nullptr);
    // Releases the channel without stopping it.
    ~QPtzManager() override;

    void setSpeed(int speed) override;
    int speed() override;

public slots:
    bool isPTZ() override;
    // The bound camera takes absolute positions.
    virtual bool isAbsolutePosPTZ();
    void moveTilt(int tiltSpeed) override;
    void movePan(int panSpeed) override;
    void move(int panSpeed, int tiltSpeed) override;
    void setDomePos(int x, int y) override;
    void setViewPos(int x, int y) override;
    void setDomeZoom(int zoom) override;
    void moveIris(int speed) override;
    void changeFocus(int speed) override;
    void zoom(int speed) override;
    void recallPreset(int preset) override;
    void savePreset(int preset) override;

signals:
    void speedChanged(int speed);

private slots:
    void onVideoChannelChanged();

private:
    // The new message, or empty while the channel is unbound or detached.
    template <class IfX>
    QIfPtr<IfX> message(const char* name);
    // Fills the new message's body and sends it; nothing when it cannot be made.
    template <class IfX, class Fill>
    void send(const char* name, Fill fill);
    void sendPtzCmd(int type, int param0, int param1);
    int ptzType();

    KovInterface* m_root;
    int m_speed = 400;
    int m_panSpeed = 0;
    int m_tiltSpeed = 0;
    int m_zoomSpeed = 0;
    int m_irisSpeed = 0;
    int m_focusSpeed = 0;
    QIfPtr<IfVideoChannel> m_channel;
};
