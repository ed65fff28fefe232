#pragma once

class IfFrame;

// Receives the frames a video channel helper forwards for one display item.
class QVideoChannelHelperObserver
{
public:
    // The frame is lent for the call; `stream` is the stream it came from.
    virtual void onChannelFrame(IfFrame* frame, int stream, int item) = 0;

protected:
    ~QVideoChannelHelperObserver() = default;
};
