/*
 * Declares a test video stream and a counted channel that owns an array of them. Tests reach into
 * the public fields directly. live maps each subscriber's address to the size it asked for, and
 * stopped and the three notifiers can be driven by hand. The channel always reports itself
 * attached, signalled and status-known, with no presets, motion or motion windows. It takes its
 * name from channelName and its PTZ type from ptz.
 */
#pragma once

#include "IfVideoChannel.h"
#include "IfVideoStream.h"
#include "QCoreRefCounted.h"
#include "QNotify.h"

#include <QMap>
#include <QSize>

#include <array>
#include <memory>

class IfFrame;

// One stream of a TestVideoChannel: real notifiers, a last frame, and the
// live subscriptions with their sizes, so tests see who subscribed what.
class TestVideoStream final : public IfVideoStream
{
public:
    ~TestVideoStream() override;

    bool query(const Uuid& id, void** out) override;
    bool subscribeLive(void* subscriber, int width, int height) override;
    // Only live subscriptions are modelled; other kinds are always refused and never counted.
    bool subscribeOther(void*, int, int) override { return false; }
    bool changeSubscription(void* subscriber, int width, int height) override;
    bool unsubscribeLive(void* subscriber) override;
    bool unsubscribeOther(void*) override { return false; }
    bool hasLiveSubscribers() override { return !live.isEmpty(); }
    bool hasOtherSubscribers() override { return false; }
    // Same answer as hasLiveSubscribers, since no other subscriptions can exist.
    bool hasSubscribers() override { return !live.isEmpty(); }
    void requestedSize(int* width, int* height) override;
    void info(int* width, int* height, int* format, int* fps, qint64* bitrate) override;
    IfNotify* codedDataNotify() override { return &coded; }
    IfNotify* frameNotify() override { return &frames; }
    bool lastFrame(IfFrame** out) override;
    bool isStopped() override { return stopped; }
    IfNotify* stoppedNotify() override { return &stoppedChanged; }

    // Makes the frame the last one and notifies it, as core's stream does.
    void publish(IfFrame* frame);
    // Sets stopped, then fires stoppedChanged even when the value did not change.
    void setStopped(bool value);

    // One entry per subscriber address, with the size from its latest subscribe or change.
    QMap<void*, QSize> live;
    bool stopped = false;
    QNotify coded;
    QNotify frames;
    QNotify stoppedChanged;

private:
    // One counted reference to the last published frame, or null.
    IfFrame* m_last = nullptr;
};

// A video channel of four TestVideoStreams for the parts that consume
// channels; counted like core's channels.
class TestVideoChannel final : public QCoreRefCounted<IfVideoChannel>
{
public:
    // The argument is only what streamCount() reports; the array always holds four streams.
    explicit TestVideoChannel(int streamCount = 3) : m_streamCount(streamCount) {}

    bool query(const Uuid& id, void** out) override;
    bool isAttached() override { return true; }
    IfNotify* stateNotify() override { return &m_state; }
    void send(IfMsgBase*) override {}
    IfNotify* dataNotify() override { return &m_data; }
    QString presetName(int) override { return QString(); }
    QMap<int, QString> presets() override { return {}; }
    QString name() override { return channelName; }
    int streamCount() override { return m_streamCount; }
    IfVideoStream* stream(int index) override;
    int ptzType() override { return ptz; }
    int motion() override { return 0; }
    IfNotify* motionNotify() override { return &m_motion; }
    int statusKnown() override { return 1; }
    bool signal() override { return true; }
    IfNotify* signalNotify() override { return &m_signal; }
    int motionWindowCount() override { return 0; }

    // Unlike stream(), this is unchecked: std::array::at throws std::out_of_range for an index
    // outside 0..3.
    TestVideoStream& at(int index) { return m_streams.at(size_t(index)); }

    // Both are plain fields that tests may change at any time; name() and ptzType() read them on
    // each call.
    QString channelName = QStringLiteral("test");
    int ptz = 0;

private:
    int m_streamCount;
    // Built together with the channel and living exactly as long as it.
    std::array<TestVideoStream, 4> m_streams;
    QNotify m_state;
    QNotify m_data;
    QNotify m_motion;
    QNotify m_signal;
};
