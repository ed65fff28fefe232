/*
 * Runs the audio player: the constructor picks the stored or default output device and a mono
 * 16-bit 44.1 kHz PCM format, opens the sink and subscribes to the current audio channel, if any.
 * Each frame the channel signals arrives through the callback queue in onCallback and is written
 * by play, which reopens the output when the frame's sample rate differs. Output state changes
 * feed stateChanged, which logs the first stop with an error per opened output.
 */
#include "QAudioPlayer.h"

#include "AppLogInterface.h"
#include "CurrentItemInterface.h"
#include "IfApp.h"
#include "IfAudioChannel.h"
#include "IfFrame.h"
#include "IfFrameAllocator.h"
#include "IfFrameMeta.h"
#include "IfObjectManager.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "QAudioOutputSink.h"
#include "QCallback.h"
#include "QCallbackArgs.h"
#include "QCurrentItem.h"
#include "SettingsManagerInterface.h"

#include <QDebug>
#include <QtMath>

namespace {

const char* const kAudioPlayerGroup = "AudioPlayer";
const char* const kDeviceKey = "audioDevice";
constexpr int kToneHz = 400;

} // namespace

QAudioPlayer::QAudioPlayer(KovInterface* kov, QObject* parent, QAudioOutputSink* sink)
    : QObject(parent)
    , m_kov(kov)
    , m_sink(sink ? sink : new QAudioOutputSink)
    , m_callback(new QCallback(this, kov ? kov->appLog() : nullptr, kMaxQueuedFrames))
{
    // The player owns the sink whether or not the caller supplied it.
    m_sink->setParent(this);
    if (SettingsManagerInterface* settings = kov ? kov->settingsManager() : nullptr) {
        m_settings = settings->localSettings(QLatin1String(kAudioPlayerGroup));
        if (m_settings)
            m_settings->setParent(this);
    }
    const QString stored = m_settings ? m_settings->value(QLatin1String(kDeviceKey)).toString() : QString();
    // The default device stays when no stored name matches an available device.
    m_deviceInfo = QAudioDeviceInfo::defaultOutputDevice();
    for (const QAudioDeviceInfo& device : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput)) {
        if (!stored.isEmpty() && device.deviceName() == stored) {
            m_deviceInfo = device;
            break;
        }
    }
    m_format.setChannelCount(1);
    m_format.setSampleRate(44100);
    m_format.setSampleSize(16);
    m_format.setCodec(QStringLiteral("audio/pcm"));
    m_format.setByteOrder(QAudioFormat::LittleEndian);
    m_format.setSampleType(QAudioFormat::SignedInt);
    // An unsupported format is replaced by the device's nearest one, so the rate and sample layout
    // may differ from these values.
    if (!m_deviceInfo.isNull() && !m_deviceInfo.isFormatSupported(m_format))
        m_format = m_deviceInfo.nearestFormat(m_format);

    // Connected before createOutput so the first output's signals are relayed.
    connect(m_sink, &QAudioOutputSink::stateChanged, this, &QAudioPlayer::stateChanged);
    connect(m_sink, &QAudioOutputSink::notify, this, &QAudioPlayer::notified);
    createOutput();
    connect(m_callback, &QCallback::callback, this, &QAudioPlayer::onCallback);
    if (QCurrentItem* current = kov ? kov->current() : nullptr)
        connect(current, &QCurrentItem::audioChannelChanged, this, &QAudioPlayer::onChannelChange);
    attachChannel(currentAudioChannel());
}

QAudioPlayer::~QAudioPlayer()
{
    // Stops frame delivery first, then leaves the live subscription and drops the reference.
    m_callback->removeSources();
    if (m_channel)
        m_channel->unsubscribeLive();
    m_channel.reset();
}

void QAudioPlayer::setSuspended(bool suspended)
{
    m_suspended = suspended;
}

void QAudioPlayer::attachChannel(const QString& channel)
{
    if (m_channel) {
        m_channel->unsubscribeLive();
        m_channel.reset();
    }
    // Any earlier channel's frames stop arriving even if the new name is empty or unknown, which
    // leaves the player with no channel.
    m_callback->removeSources();
    IfApp* app = m_kov ? m_kov->app() : nullptr;
    IfObjectManager* objects = app ? app->objectManager() : nullptr;
    void* out = nullptr;
    if (channel.isEmpty() || !objects || !objects->queryObject(channel, IfAudioChannel::IID, &out) || !out)
        return;
    // Takes over the reference the query returned.
    m_channel.adopt(static_cast<IfAudioChannel*>(out));
    m_channel->subscribeLive();
    m_callback->addSource(m_channel->frameNotify());
    // A stopped or missing output is reopened when a channel attaches.
    if (m_sink->isStopped())
        createOutput();
}

void QAudioPlayer::setAudioDevice(const QAudioDeviceInfo& device)
{
    if (device.deviceName() == m_deviceInfo.deviceName())
        return;
    m_deviceInfo = device;
    m_suspended = true;
    createOutput();
    m_suspended = false;
    if (m_settings)
        m_settings->setValue(QLatin1String(kDeviceKey), device.deviceName());
}

QString QAudioPlayer::deviceName() const
{
    return m_deviceInfo.deviceName();
}

int QAudioPlayer::sampleRate() const
{
    return m_format.sampleRate();
}

void QAudioPlayer::playTestTone()
{
    IfApp* app = m_kov ? m_kov->app() : nullptr;
    IfFrameAllocator* allocator = app ? app->frameAllocator() : nullptr;
    const int rate = m_format.sampleRate();
    IfFrame* out = nullptr;
    if (!allocator || rate <= 0 || !allocator->allocAudio(&out, rate, rate) || !out)
        return;
    QIfPtr<IfFrame> frame;
    frame.adopt(out);
    // Two bytes per mono 16-bit sample: 44100 Hz gives 88,200 bytes for one second.
    const int bytes = rate * 2;
    if (frame->capacity() < bytes)
        return;
    frame->setSize(bytes);
    unsigned char* data = frame->data();
    for (int i = 0; i < rate; ++i) {
        const auto sample =
            qint16(qRound(32767.0 * qSin(2.0 * M_PI * kToneHz * double(i % rate) / double(rate))));
        // Little-endian, low byte first; at 44100 Hz one 400 Hz cycle spans 110.25 samples.
        data[2 * i] = uchar(quint16(sample) & 0xFF);
        data[2 * i + 1] = uchar(quint16(sample) >> 8);
    }
    play(frame.get());
}

void QAudioPlayer::onChannelChange()
{
    attachChannel(currentAudioChannel());
}

void QAudioPlayer::onCallback(QCallbackArgs* args)
{
    if (!args || !args->object)
        return;
    void* out = nullptr;
    if (!args->object->query(IfFrame::IID, &out) || !out)
        return;
    QIfPtr<IfFrame> frame;
    // A callback whose object is not a frame is ignored.
    frame.adopt(static_cast<IfFrame*>(out));
    play(frame.get());
}

void QAudioPlayer::play(IfFrame* frame)
{
    if (!frame)
        return;
    const int rate = frame->meta()->sampleRate();
    // Example: an 8000 Hz frame under a 44100 Hz output sets the format to 8000 and reopens; later
    // 8000 Hz frames are written directly.
    if (rate > 0 && rate != m_format.sampleRate()) {
        m_format.setSampleRate(rate);
        createOutput();
    }
    // While closed or suspended, frames are dropped, not queued.
    if (!m_open || m_suspended)
        return;
    // Frame bytes come from core: never more than the frame holds.
    const int size = qBound(0, frame->size(), frame->capacity());
    m_sink->write(reinterpret_cast<const char*>(frame->data()), size);
}

void QAudioPlayer::stateChanged(QAudio::State state)
{
    // Only a stop, and only the first one per output, can log.
    if (state != QAudio::StoppedState || m_errorLogged)
        return;
    const char* message = nullptr;
    switch (m_sink->error()) {
    case QAudio::OpenError:
        message = "Error opening the audio device!";
        break;
    case QAudio::IOError:
        message = "Error writing the audio device!";
        break;
    case QAudio::UnderrunError:
        message = "Audio data is not being fed to the audio device at a fast enough rate.";
        break;
    case QAudio::FatalError:
        message = "A non-recoverable error has occurred, the audio device is not usable at this time.";
        break;
    default:
        // NoError and any other value log nothing and leave the flag unset, so a later stop can
        // still log.
        return;
    }
    m_errorLogged = true;
    log(QLatin1String(message));
}

void QAudioPlayer::notified(qint64 bytesFree, qint64 elapsedUSecs, qint64 processedUSecs)
{
    // Debug trace of the output's progress on each notify.
    qDebug().nospace() << "bytesFree = " << bytesFree << ", elapsedUSecs = " << elapsedUSecs
                       << ", processedUSecs = " << processedUSecs;
}

void QAudioPlayer::createOutput()
{
    // Each new output may log one error again.
    m_errorLogged = false;
    m_open = m_sink->open(m_deviceInfo, m_format, kBufferBytes);
    // An output that could not open says so once.
    if (!m_open)
        stateChanged(QAudio::StoppedState);
}

QString QAudioPlayer::currentAudioChannel() const
{
    CurrentItemInterface* current = m_kov ? m_kov->currentItem() : nullptr;
    return current ? current->audioChannel() : QString();
}

void QAudioPlayer::log(const QString& message)
{
    // Nothing is logged without an application log.
    if (AppLogInterface* appLog = m_kov ? m_kov->appLog() : nullptr)
        appLog->write(message, QStringLiteral("AudioPlayer"));
}
