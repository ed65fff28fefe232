#pragma once

#include "AudioPlayerInterface.h"
#include "QIfPtr.h"

#include <QAudio>
#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QObject>

class IfAudioChannel;
class IfFrame;
class KovInterface;
class LocalSettingsInterface;
class QAudioOutputSink;
class QCallback;
struct QCallbackArgs;

// Plays the sound of the current audio channel on one local output device.
// Core's audio frames reach the GUI thread through a bounded callback queue
// and are written to a push-mode output; a frame of another sample rate
// recreates the output at that rate first. Lives in the GUI thread.
class QAudioPlayer : public QObject, public AudioPlayerInterface
{
    Q_OBJECT
    Q_INTERFACES(AudioPlayerInterface)
    Q_DISABLE_COPY(QAudioPlayer)

public:
    // The output's buffer, about a third of a second at 44100 Hz.
    static constexpr int kBufferBytes = 0x8000;
    static constexpr int kMaxQueuedFrames = 1000;

    // `sink` (owned; a real output when null) receives what is played.
    QAudioPlayer(KovInterface* kov, QObject* parent, QAudioOutputSink* sink = nullptr);
    // Leaves the channel.
    ~QAudioPlayer() override;

    void setSuspended(bool suspended) override;
    void attachChannel(const QString& channel) override;

    // Makes `device` the output device and stores its name; the device in
    // use again changes and stores nothing.
    void setAudioDevice(const QAudioDeviceInfo& device);
    QString deviceName() const;
    int sampleRate() const;
    // One second of a 400 Hz sine at the player's rate on the output.
    void playTestTone();
    // Whether a channel is subscribed.
    bool isAttached() const { return bool(m_channel); }

private slots:
    void onChannelChange();
    void onCallback(QCallbackArgs* args);
    void play(IfFrame* frame);
    void stateChanged(QAudio::State state);
    void notified(qint64 bytesFree, qint64 elapsedUSecs, qint64 processedUSecs);

private:
    void createOutput();
    QString currentAudioChannel() const;
    void log(const QString& message);

    bool m_suspended = false;
    KovInterface* m_kov;
    LocalSettingsInterface* m_settings = nullptr;
    QIfPtr<IfAudioChannel> m_channel;
    QAudioOutputSink* m_sink;
    bool m_open = false;
    // One error line per output, not per frame.
    bool m_errorLogged = false;
    QAudioFormat m_format;
    QAudioDeviceInfo m_deviceInfo;
    QCallback* m_callback;
};
