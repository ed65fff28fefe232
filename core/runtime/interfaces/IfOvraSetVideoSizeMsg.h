#pragma once

#include "IfMsgBase.h"

// The size one viewer wants of a camera's direct stream. An in-process
// message: it has no binary or XML form and is not registered with the IO
// manager. The recording server learns stream sizes through its own stream
// size record instead.
struct QOvraSetVideoSize
{
    int stream = 0;
    int width = 0;
    int height = 0;
};

class IfOvraSetVideoSizeMsg : public IfMsgBase
{
public:
    static constexpr const Uuid& IID = IID_IfOvraSetVideoSizeMsg;
    using Body = QOvraSetVideoSize;

    // The body record, valid while the caller holds a reference.
    virtual QOvraSetVideoSize* body() = 0;

protected:
    ~IfOvraSetVideoSizeMsg() = default;
};
