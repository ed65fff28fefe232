#pragma once

#include "IfUnknownObject.h"

#include <QtGlobal>

class IfNotify;

// A channel's archive map: 1500 opaque 32-bit values over a time range, 0
// meaning no entry. Counted.
class IfArchiveMap : public IfUnknownObject
{
public:
    static constexpr const Uuid& IID = IID_IfArchiveMap;

    // Fills out[0] .. out[count - 1] from the values, resampled to `count`.
    virtual void resample(int* out, int count) = 0;
    virtual qint64 beginTime() = 0;
    virtual qint64 endTime() = 0;
    // Lent without a reference.
    virtual IfNotify* changeNotify() = 0;

protected:
    ~IfArchiveMap() = default;
};
