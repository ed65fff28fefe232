#pragma once

#include "IfObjectProxy.h"

#include <QMap>
#include <QString>

class IfNotify;
class IfVideoStream;

// The client side of a video channel: a camera's name, presets, states and
// its four video streams. Usable before a provider attaches; the streams
// then show a status text.
class IfVideoChannel : public IfObjectProxy
{
public:
    static constexpr const Uuid& IID = IID_IfVideoChannel;

    // Empty when there is no such preset.
    virtual QString presetName(int preset) = 0;
    virtual QMap<int, QString> presets() = 0;
    virtual QString name() = 0;
    // How many streams the camera offers, 1 to 3.
    virtual int streamCount() = 0;
    // Stream 0 to 3, valid while the caller holds the channel; null for
    // other indexes.
    virtual IfVideoStream* stream(int index) = 0;
    // 0 no PTZ; 1 and 2 the two kinds of PTZ control.
    virtual int ptzType() = 0;
    virtual int motion() = 0;
    virtual IfNotify* motionNotify() = 0;
    // 1 once the provider has reported motion and signal states.
    virtual int statusKnown() = 0;
    virtual bool signal() = 0;
    virtual IfNotify* signalNotify() = 0;
    virtual ~IfVideoChannel() = default;
    // The number of motion windows as the provider last set it; 0 until set.
    virtual int motionWindowCount() = 0;
};
