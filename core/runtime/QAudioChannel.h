#pragma once

#include "IfAudioChannel.h"
#include "IfAudioChannelService.h"
#include "QNotify.h"
#include "QObjectProxyBase.h"

#include <QMutex>
#include <QString>

class IfApp;

// A device's audio source, named "audio." + its channel address. Its
// subscription counts survive attach and detach.
class QAudioChannel final : public QObjectProxyBase<IfAudioChannel, IfAudioChannelService>
{
public:
    // Keeps the object name as its first name; `app` is not used.
    QAudioChannel(IfApp* app, const QString& name);
    ~QAudioChannel() override;

    // IfAudioChannel
    QString name() override;
    bool subscribeLive() override;
    bool subscribeOther() override;
    bool unsubscribeLive() override;
    bool unsubscribeOther() override;
    void format(int* sampleRate, int* sampleCount) override;
    IfNotify* codedDataNotify() override { return &m_codedDataNotify; }
    IfNotify* frameNotify() override { return &m_frameNotify; }

    // IfAudioChannelService
    void setName(const QString& name) override;
    bool hasLiveSubscribers() override;
    bool hasOtherSubscribers() override;
    bool hasSubscribers() override;
    void publishFrame(IfFrame* frame) override;
    void publishData(IfFrame* frame) override;
    IfNotify* subscriptionNotify() override { return &m_subscriptionNotify; }

private:
    bool subscribe(int& count);
    bool unsubscribe(int& count);
    void publish(QNotify& notifier, IfFrame* frame);

    int m_liveCount = 0;
    int m_otherCount = 0;
    // Written and read as a pair under the proxy's lock, so a reader never
    // mixes the values of two frames.
    int m_sampleRate = 0;
    int m_sampleCount = 0;
    QString m_name;
    // Guards the name and the counts.
    QMutex m_audioMutex;
    QNotify m_codedDataNotify;
    QNotify m_frameNotify;
    QNotify m_subscriptionNotify;
};
