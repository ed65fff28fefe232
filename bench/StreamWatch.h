#pragma once

#include "QIfPtr.h"

#include <QtGlobal>

#include <mutex>
#include <vector>

class IfApp;
class IfCallbackProxy;
class IfUnknownObject;
class IfVideoChannel;
class IfVideoStream;

// Counts, while counting is on, the coded frames and the decoded pictures
// of one live stream of a simulated camera, and each picture's latency from
// the server's send (its frame time) to the stream's current frame.
class StreamWatch
{
    Q_DISABLE_COPY(StreamWatch)

public:
    // With `subscribe` the watch keeps the stream live itself; without, it
    // only listens to a stream someone else subscribed. `server` counts the
    // profile's recording servers from 1.
    StreamWatch(IfApp* app, int camera, int stream, bool subscribe, int server = 1);
    ~StreamWatch();

    void setCounting(bool on);
    int pictures();
    int coded();
    std::vector<qint64> latencies();

private:
    void onCoded(IfUnknownObject*, void*, int);
    void onFrame(IfUnknownObject* object, void*, int);

    QIfPtr<IfVideoChannel> m_channel;
    IfVideoStream* m_stream = nullptr;
    bool m_subscribed = false;
    QIfPtr<IfCallbackProxy> m_callback;
    QIfPtr<IfCallbackProxy> m_codedCallback;
    std::mutex m_mutex;
    bool m_counting = false;
    int m_pictures = 0;
    int m_coded = 0;
    std::vector<qint64> m_latencies;
};
