#pragma once

#include <QtPlugin>

// The pan-tilt-zoom camera of the operator's current video channel. Every
// request goes to that channel unchanged (no scaling, no clamping); a speed
// of 0 stops the motion. Pan is positive to the right, tilt upwards, zoom
// inwards, iris open, focus near. The speed property is the shared setting
// the callers scale their own requests by. The slot order is binding.
class PTZManagerInterface
{
public:
    virtual ~PTZManagerInterface() = default;
    // A channel is bound and it has PTZ of either kind.
    virtual bool isPTZ() = 0;
    virtual void setSpeed(int speed) = 0;
    virtual int speed() = 0;
    virtual void moveTilt(int tiltSpeed) = 0;
    virtual void movePan(int panSpeed) = 0;
    virtual void move(int panSpeed, int tiltSpeed) = 0;
    // Absolute positions, for cameras that take them.
    virtual void setDomePos(int x, int y) = 0;
    virtual void setViewPos(int x, int y) = 0;
    virtual void setDomeZoom(int zoom) = 0;
    virtual void moveIris(int speed) = 0;
    virtual void changeFocus(int speed) = 0;
    virtual void zoom(int speed) = 0;
    virtual void recallPreset(int preset) = 0;
    virtual void savePreset(int preset) = 0;
};

Q_DECLARE_INTERFACE(PTZManagerInterface, "com.ordex.Kov.PTZManagerInterface/1.0")
