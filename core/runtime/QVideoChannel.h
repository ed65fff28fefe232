#pragma once

#include "IfVideoChannel.h"
#include "IfVideoChannelService.h"
#include "QNotify.h"
#include "QObjectProxyBase.h"
#include "QVideoStream.h"

#include <QMap>
#include <QString>

#include <array>

class IfApp;

// A camera's channel object, named "video." + its channel address. It
// exists before a provider attaches and outlives every detach, keeping its
// four streams and their subscribers; meanwhile the streams show a status
// text.
class QVideoChannel final : public QObjectProxyBase<IfVideoChannel, IfVideoChannelService>
{
public:
    static constexpr int StreamSlots = 4;

    // `app` allocates the status text frames; `name` is the object name.
    QVideoChannel(IfApp* app, const QString& name);
    ~QVideoChannel() override;

    // IfVideoChannel
    QString presetName(int preset) override;
    QMap<int, QString> presets() override;
    QString name() override;
    int streamCount() override;
    IfVideoStream* stream(int index) override;
    int ptzType() override;
    int motion() override;
    IfNotify* motionNotify() override { return &m_motionNotify; }
    int statusKnown() override;
    bool signal() override;
    IfNotify* signalNotify() override { return &m_signalNotify; }
    int motionWindowCount() override;

    // IfVideoChannelService
    bool attach(IfObjectProxyObserver* provider) override;
    bool detach() override;
    IfNotify* sizeNotify() override { return &m_sizeNotify; }
    IfNotify* subscriptionNotify() override { return &m_subscriptionNotify; }
    void setName(const QString& name) override;
    bool setStreamCount(int count) override;
    bool streamHasLive(unsigned index) override;
    bool streamHasOther(unsigned index) override;
    bool streamHasAny(unsigned index) override;
    QSize streamRequestedSize(unsigned index) override;
    void setStreamFrame(unsigned index, IfFrame* frame) override;
    void publishStreamData(unsigned index, IfFrame* frame) override;
    void setPtzType(int type) override;
    void setMotion(int motion) override;
    void setStatusKnown(int known) override;
    void setSignal(bool signal) override;
    void setStreamStopped(unsigned index, bool stopped) override;
    void setPresetName(int preset, const QString& name) override;
    void removePreset(int preset) override;
    void setMotionWindowCount(int count) override;
    void setStreamPictureSize(unsigned index, int width, int height) override;

    // Called by the streams, outside their locks.
    void notifyStreamSize(int index);
    void notifyStreamSubscription(int index);

private:
    // Shows `text` as the current frame of all four streams.
    void setStatusText(const char* text);
    QVideoStream* streamAt(unsigned index);

    IfApp* m_app;
    QString m_name;
    int m_streamCount = 3;
    int m_motion = 0;
    int m_statusKnown = 0;
    int m_ptzType = 0;
    bool m_signal = false;
    int m_motionWindowCount = 0;
    QNotify m_sizeNotify;
    QNotify m_subscriptionNotify;
    QNotify m_motionNotify;
    QNotify m_signalNotify;
    std::array<QVideoStream, StreamSlots> m_streams;
    QMap<int, QString> m_presets;
};
