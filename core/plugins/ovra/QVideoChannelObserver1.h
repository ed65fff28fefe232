#pragma once

#include "IfVideoChannelService.h"
#include "QCoreCallback.h"
#include "QIfPtr.h"
#include "QObjectProxyObserver.h"

#include <QSize>
#include <QString>

#include <array>
#include <memory>

class IfApp;
class IfFrame;
class IfTaskScheduler;
class IfUnknownObject;
class IfVideoChannelObserverHandler;
class QAsyncDecoder;

// The provider of one video channel for an Ovra source: it feeds the encoded
// frames its owner receives to the channel's streams, decodes them with one
// asynchronous decoder per stream while a stream has live subscribers (each
// picture scaled down to the size the stream's subscribers ask for), relays
// the channel's size and subscription notifications to its owner and passes
// the owner's channel facts to the channel.
//
// The owner calls it from its own thread (the network thread); notifications
// reach the handlers on the observer's scheduler; decoded frames reach the
// streams on a CPU-pool thread. Every relay does nothing while detached.
class QVideoChannelObserver1 final : public QObjectProxyObserver
{
    Q_DISABLE_COPY(QVideoChannelObserver1)

public:
    static constexpr int MaxStreams = 4;

    // `streamCount` streams are asked for and decoded; `tag` (the channel
    // index) goes to every handler call.
    QVideoChannelObserver1(IfTaskScheduler* scheduler, IfApp* app, int streamCount, int tag);
    ~QVideoChannelObserver1() override;

    // Takes ownership; called by the owner right after construction.
    void setSizeHandler(IfVideoChannelObserverHandler* handler);
    void setActivationHandler(IfVideoChannelObserverHandler* handler);

    bool attach(IfObjectProxyService* service) override;
    using QObjectProxyObserver::attach;
    bool detach() override;

    void setName(const QString& name);
    void setPtzType(int type);
    void setMotion(int motion);
    void setStatusKnown(int known);
    void setSignal(bool signal);
    void setStreamStopped(int stream, bool stopped);
    void setPresetName(int preset, const QString& name);
    void removePreset(int preset);
    void setMotionWindowCount(int count);
    // False while detached.
    bool streamHasAny(int stream);
    // (-1, -1) while detached.
    QSize streamRequestedSize(int stream);

    // Publishes an encoded frame on the stream and decodes it when the stream
    // has live subscribers or `force` is set. Nothing for a stream without a
    // decoder.
    void processFrame(int stream, IfFrame* frame, bool force);
    // Shows a status text on the stream, watched or not.
    void processText(int stream, const QString& text);
    // The same text on every stream the observer serves.
    void processTextAll(const QString& text);

private:
    void onSizeChanged(IfUnknownObject* object, void* data, int value);
    void onSubscriptionChanged(IfUnknownObject* object, void* data, int value);
    void releaseDecoders();
    // Gives the stream's decoder the size its subscribers ask for now.
    void applyRequestedSize(int stream);

    IfApp* m_app;
    const int m_streamCount;
    std::array<QIfPtr<QAsyncDecoder>, MaxStreams> m_decoders;
    QIfPtr<IfVideoChannelService> m_service;
    QCoreCallback m_callbacks;
    std::unique_ptr<IfVideoChannelObserverHandler> m_sizeHandler;
    std::unique_ptr<IfVideoChannelObserverHandler> m_activationHandler;
};
