#pragma once

#include "IfAudioChannelService.h"
#include "QCoreCallback.h"
#include "QIfPtr.h"
#include "QObjectProxyObserver.h"

#include <QString>

#include <memory>

class IfApp;
class IfAudioChannelObserverHandler;
class IfFrame;
class IfTaskScheduler;
class QAsyncDecoder;

// The provider of one audio channel for an Ovra source: it publishes every
// encoded audio frame its owner receives, decodes it with one asynchronous
// decoder while the channel has live subscribers, and relays the channel's
// subscription notifications to its owner. Threads as for the video
// observer; every relay does nothing while detached.
class QAudioChannelObserver final : public QObjectProxyObserver
{
    Q_DISABLE_COPY(QAudioChannelObserver)

public:
    QAudioChannelObserver(IfTaskScheduler* scheduler, IfApp* app, int tag);
    ~QAudioChannelObserver() override;

    // Takes ownership; called by the owner right after construction.
    void setHandler(IfAudioChannelObserverHandler* handler);

    bool attach(IfObjectProxyService* service) override;
    using QObjectProxyObserver::attach;
    bool detach() override;

    void setName(const QString& name);
    // False while detached.
    bool hasSubscribers();
    void processFrame(IfFrame* frame, bool force);

private:
    void onSubscriptionChanged();
    void releaseDecoder();

    IfApp* m_app;
    QIfPtr<IfAudioChannelService> m_service;
    QIfPtr<QAsyncDecoder> m_decoder;
    std::unique_ptr<IfAudioChannelObserverHandler> m_handler;
    QCoreCallback m_callbacks;
};
