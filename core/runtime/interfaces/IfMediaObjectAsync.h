#pragma once

#include "IfUnknownObject.h"

class IfFrame;

// An asynchronous media sink or codec: `process` takes a frame (keeping its
// own reference when it holds on to it) and returns at once; `cancel` stops
// the work that is still pending.
class IfMediaObjectAsync : public IfUnknownObject
{
public:
    static constexpr const Uuid& IID = IID_IfMediaObjectAsync;

    virtual bool process(IfFrame* frame) = 0;
    virtual void cancel() = 0;
    virtual ~IfMediaObjectAsync() = default;
};
