#pragma once

#include "IfMsgSocketObserver.h"
#include "IfOvraMessages.h"
#include "QCoreTask.h"
#include "QIfPtr.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <array>
#include <memory>
#include <vector>

class IfApp;
class IfDeviceInfo;
class IfMsgSocket;
class IfMsgSocketFactory;
class IfSettings;
class IfTaskScheduler;
class QAudioChannelObserver;
class QInputServiceObserver;
class QObjectProxyObserver;
class QOutputServiceObserver;
class QOvraArchive;
class QVideoChannelObserver1;

// Keeps one Ovra recording server online: two framed TCP links (link 0 on
// the configured port, link 1 on the port + 1), the logins on both, the
// server's cameras, audio channels, inputs and outputs published on its
// device entry, and the channel objects fed through channel observers. A
// link that fails is rebuilt 3000 ms later, on its own.
//
// A link sends its records only once its login was accepted, and each login
// brings the server up to date: the cameras of the reply are attached (and
// the ones that left detached), their wanted sizes and settings sent, the
// direct streams follow the streams' current subscribers and the listened
// audio channels are asked for again. The server's own object counts as
// attached only while both links are logged in.
//
// Everything runs on the network thread: the sockets, the reconnect tasks and
// the observers' handlers; the connection takes no lock.
class QOvraConnection final : public IfMsgSocketObserver
{
    Q_DISABLE_COPY(QOvraConnection)

public:
    static constexpr int kChannels = 32;
    // Streams of each camera: 0 and 1 come from direct stream connections,
    // 2 from link 0.
    static constexpr int kStreams = 3;
    static constexpr int kLiveStream = 2;
    static constexpr qint64 kReconnectDelayMs = 3000;

    // `device` and `settings` gain one reference each; `settings` may be null.
    QOvraConnection(IfDeviceInfo* device, IfApp* app, const QOvraServerItem& item, IfTaskScheduler* scheduler,
                    IfMsgSocketFactory* sockets, IfSettings* settings);
    ~QOvraConnection();

    // The entry exactly as configured.
    QOvraServerItem serverItem() const { return m_configItem; }
    // What the server list reports: the server's name once both links are
    // logged in, else the links' status texts.
    QString stateText() const;
    QString statusText(int link) const { return m_statusText[link & 1]; }

    // Points the camera for the panorama creator (record 24 on link 1), also
    // while a panorama is being built.
    void movePanorama(int camera, double x, double y);

    void onData(int socketId, quint32 type, const void* data, quint32 length) override;
    void onState(int socketId, int state) override;

private:
    struct Camera;

    void connectLink0();
    void connectLink1();
    void connectLink(int link);
    void scheduleReconnect(int link);
    void startLoginTimeout(int link);
    void stopLoginTimeout(int link);
    void loginTimedOut0();
    void loginTimedOut1();
    bool send(int link, quint32 type, const QByteArray& record);
    // Attaches the own proxy observer while both links are logged in and
    // detaches it otherwise.
    void updateOwnObserver();
    // A login reply too short to be one, or none in time: the link's login
    // failed with `text`. Logged on link 0 always, on link 1 when `logLink1`.
    void failLogin(int link, const QString& text, bool logLink1 = false);
    void statusToCameras();
    void addLog(const QString& text);

    void onLink0(quint32 type, const void* data, quint32 length);
    void onLink1(quint32 type, const void* data, quint32 length);
    void onLoginReply(const void* data, quint32 length);
    void onEventLoginReply(const void* data, quint32 length);
    void onCamera(const QByteArray& record);
    void onIoStates(const QByteArray& record);
    void onIoName(const QString& kind, const QByteArray& record);
    void onAudioName(const QByteArray& record);
    void onVideoFrame(const uchar* data, quint32 length);
    void onEvent(const QByteArray& record);
    void onAudio(const uchar* data, quint32 length);
    void onCameraStates(const QByteArray& record);

    void publishVideo(quint32 liveMask, quint32 archiveMask);
    void attachCamera(int camera);
    // Starts the direct streams of the live cameras that have subscribers
    // and stops the others that run: a subscription made while the camera
    // was not served, or a viewer gone meanwhile, is acted on now.
    void replayDirectStreams(quint32 liveMask);
    // Asks for every audio channel that has listeners.
    void requestListenedAudio();
    void publishKind(const QString& kind, quint8 nameKind, const QString& text, quint32 mask);
    void onStreamSize(int camera, int stream);
    void onStreamActivation(int camera, int stream);
    // (Re)creates the camera's panorama creator observer, which ends any
    // creation of the one before.
    void createPanoramaCreator(int camera);

    // Camera control: the handlers of the messages and commands that reach
    // a camera's video channel, an output or an audio channel.
    void onGetCameraInfo(int camera, IfGetCameraInfo* command);
    void onSetCameraInfo(int camera, IfSetCameraInfo* command);
    void onPtzCmd(int camera, IfPtzCmd* command);
    void onPtzMove(int camera, IfPtzMoveMsg* message);
    void onPtzZoom(int camera, IfPtzZoomMsg* message);
    void onPtzFocus(int camera, IfPtzFocusMsg* message);
    void onPtzIris(int camera, IfPtzIrisMsg* message);
    void onPresetRecall(int camera, IfPtzPresetRecallMsg* message);
    void onPresetSave(int camera, IfPtzPresetSaveMsg* message);
    void onSetPresetName(int camera, IfSetPresetNameMsg* message);
    void onDelPresetName(int camera, IfDelPresetNameMsg* message);
    void onCreatePanorama(int camera, IfCreatePtzPanoramaMsg* message);
    void onStopCreatingPanorama(int camera, IfStopCreatingPtzPanoramaMsg* message);
    void onGetPanorama(int camera, IfGetPtzPanoramaCmd* command);
    void onSetOutput(int output, IfSetOutput* command);
    void onAudioRequest(int audio);
    // The camera's settings and preset names from its settings group, and
    // the settings sent to the server; both while publishing the cameras.
    void loadCameraSettings(int camera);
    void applyCameraSettings(int camera);
    // True while the camera's panorama creator is building a panorama.
    bool panoramaRunning(int camera) const;
    // Sends the PTZ record of the camera on link 1; false when it cannot go
    // out: link 1 not logged in, or a panorama of the camera being built.
    bool sendPtz(int camera, quint16 command, double p0, double p1 = 0.0, double p2 = 0.0, double p3 = 0.0,
                 double p4 = 0.0, double p5 = 0.0);
    // The camera's child group of the server's settings; empty when it does
    // not open.
    QIfPtr<IfSettings> cameraGroup(int camera);
    void storePresets(int camera);

    IfApp* m_app;
    IfTaskScheduler* m_scheduler;
    IfMsgSocketFactory* m_sockets;
    std::unique_ptr<QObjectProxyObserver> m_ownObserver;
    QIfPtr<IfDeviceInfo> m_device;
    QIfPtr<IfMsgSocket> m_links[2];
    QIfPtr<IfSettings> m_settings;
    QCoreTask m_reconnect0;
    QCoreTask m_reconnect1;
    // Runs from a link's login record until its reply.
    QCoreTask m_loginTimeout0;
    QCoreTask m_loginTimeout1;
    qint64 m_stallTimeoutMs;
    QString m_serverName;
    // The entry the links log in with: the configured one with an empty login
    // or password replaced by the core connection's.
    QOvraServerItem m_loginItem;
    QOvraServerItem m_configItem;
    QString m_statusText[2];
    quint32 m_liveMask = 0;
    // Inputs and outputs with an event on link 1 since the states were last
    // asked for on link 0. The two links do not keep each other's order: a
    // states reply can arrive after an event the server sent later, and must
    // not turn such a channel back.
    quint32 m_inputEvents = 0;
    quint32 m_outputEvents = 0;
    // The link's login was accepted (record 4 or 21 with result 0) and the
    // link has not changed state since: only then do records for it go out.
    bool m_loggedIn[2] = {false, false};
    std::array<std::unique_ptr<Camera>, kChannels> m_cameras;
    std::array<std::unique_ptr<QAudioChannelObserver>, kChannels> m_audio;
    std::array<std::unique_ptr<QInputServiceObserver>, kChannels> m_inputs;
    std::array<std::unique_ptr<QOutputServiceObserver>, kChannels> m_outputs;
    // One per archive reader, built after the first successful login.
    std::vector<std::unique_ptr<QOvraArchive>> m_archives;
};
