#pragma once

#include "IfArchiveMap.h"

// The writing side of an archive map, used by the server plug-ins.
class IfArchiveMapEx : public IfArchiveMap
{
public:
    static constexpr const Uuid& IID = IID_IfArchiveMapEx;

    // Enters `count` values that cover from .. to into a map whose range is
    // rangeBegin .. rangeEnd; a new range keeps the old values at their times.
    virtual void update(qint64 rangeBegin, qint64 rangeEnd, qint64 from, qint64 to, const int* values,
                        int count) = 0;

protected:
    ~IfArchiveMapEx() = default;
};
