#pragma once

#include "IfFrame.h"
#include "IfVideoStream.h"
#include "QIfPtr.h"
#include "QMediaBitrate.h"
#include "QNotify.h"

#include <QHash>
#include <QMutex>

class QVideoChannel;

// One video stream of a video channel: the meeting point of the consumers
// that subscribe to it and the provider that feeds it. It asks the
// provider, through its channel's notifiers, for the largest width and the
// largest height any subscriber wants, and tells it when the stream gains
// its first or loses its last subscriber of a kind.
class QVideoStream final : public IfVideoStream
{
    Q_DISABLE_COPY(QVideoStream)

public:
    QVideoStream();
    ~QVideoStream() override;

    // Set once, right after construction, by the owning channel.
    void setOwner(QVideoChannel* owner, int index);

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    bool subscribeLive(void* subscriber, int width, int height) override;
    bool subscribeOther(void* subscriber, int width, int height) override;
    bool changeSubscription(void* subscriber, int width, int height) override;
    bool unsubscribeLive(void* subscriber) override;
    bool unsubscribeOther(void* subscriber) override;
    bool hasLiveSubscribers() override;
    bool hasOtherSubscribers() override;
    bool hasSubscribers() override;
    void requestedSize(int* width, int* height) override;
    void info(int* width, int* height, int* format, int* fps, qint64* bitrate) override;
    IfNotify* codedDataNotify() override { return &m_codedDataNotify; }
    IfNotify* frameNotify() override { return &m_frameNotify; }
    bool lastFrame(IfFrame** out) override;
    bool isStopped() override;
    IfNotify* stoppedNotify() override { return &m_stoppedNotify; }

    // The provider's side, through the channel.
    // Keeps `frame` (null clears) and notifies the frame subscribers, even
    // when it did not change.
    void setFrame(IfFrame* frame);
    // The coded size of the pictures that follow; info reports it for them.
    void setPictureSize(int width, int height);
    // Passes a coded frame to the coded-data subscribers and the rate meter.
    void publishData(IfFrame* frame);
    void setStopped(bool stopped);

    virtual bool _query(const Uuid& id, void** out);

private:
    struct Subscription
    {
        int width;
        int height;
        // Kept only to catch an unsubscription of the other kind.
        bool live;
    };

    bool subscribe(void* subscriber, int width, int height, bool live);
    bool unsubscribe(void* subscriber, bool live);
    // Under the lock: the maxima over every subscription.
    void recomputeRequestedSize();
    // After the lock: tells the provider what changed.
    void notifyOwner(bool sizeChanged, bool subscriptionChanged);

    QMutex m_mutex;
    QIfPtr<IfFrame> m_frame;
    // The coded size of the pictures, when the decoder told it; 0 when not.
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    int m_dataFormat = 0;
    int m_index = 0;
    bool m_stopped = false;
    QNotify m_codedDataNotify;
    QNotify m_frameNotify;
    QNotify m_stoppedNotify;
    QMediaBitrate m_rate;
    QVideoChannel* m_owner = nullptr;
    int m_requestedWidth = 0;
    int m_requestedHeight = 0;
    int m_liveCount = 0;
    int m_otherCount = 0;
    QHash<void*, Subscription> m_subscribers;
};
