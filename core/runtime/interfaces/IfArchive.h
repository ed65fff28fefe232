#pragma once

#include "IfUnknownInterface.h"

class IfArchiveReader;

// The fixed set of archive readers of core, one per archive player. Not
// counted: the application object owns it.
class IfArchive : public IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfArchive;

    virtual int readerCount() = 0;
    // Null when `index` is outside 0 .. readerCount() - 1.
    virtual IfArchiveReader* reader(int index) = 0;

protected:
    ~IfArchive() = default;
};
