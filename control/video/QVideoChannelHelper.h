#pragma once

#include "QCoreCallback.h"

class IfFrame;
class IfTaskQueue;
class IfVideoChannel;
class QVideoChannelHelperObserver;

// Feeds one display item with the frames of one video channel. The frames of
// the chosen stream reach the observer in the task queue's thread, the newest
// one only when the observer falls behind. A live item on stream 0 or 1 also
// takes the low-bandwidth stream 2 until its own stream delivers a picture,
// so the cell shows video as early as the camera allows.
class QVideoChannelHelper
{
    Q_DISABLE_COPY(QVideoChannelHelper)

public:
    // Holds a reference on the channel; subscribes to nothing yet.
    QVideoChannelHelper(QVideoChannelHelperObserver* observer, IfVideoChannel* channel, IfTaskQueue* queue, int item,
                        bool live);
    ~QVideoChannelHelper();

    // -1 selects no stream. The same index again changes nothing.
    void setStream(int stream);
    int stream() const { return m_stream; }
    bool isLowBandwidthSubscribed() const { return m_lowBandwidthSubscribed; }

private:
    static constexpr int kLowBandwidthStream = 2;

    void onFrame(IfFrame* frame, int stream);
    void onLowBandwidthFrame(IfFrame* frame, int stream);
    void takeLowBandwidth();
    void dropLowBandwidth();
    void leaveStream();
    static bool usesLowBandwidth(int stream) { return stream == 0 || stream == 1; }

    int m_item;
    int m_stream = -1;
    bool m_live;
    bool m_lowBandwidthSubscribed = false;
    QCoreCallback m_mainCallbacks;
    QCoreCallback m_lowBandwidthCallbacks;
    IfVideoChannel* m_channel;
    QVideoChannelHelperObserver* m_observer;
};
