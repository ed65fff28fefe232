#pragma once

#include "IfUnknownInterface.h"

#include <QtGlobal>

class IfMediaStream;
class IfNotify;

// One archive player's reader: the time range its map bar shows and the
// composite streams the server plug-ins feed. Not counted: the archive owns it.
class IfArchiveReader : public IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfArchiveReader;

    // Both 0 means no range. The change notifier hears every real change.
    virtual void setMapRange(qint64 begin, qint64 end) = 0;
    virtual qint64 mapBegin() = 0;
    virtual qint64 mapEnd() = 0;
    // Lent without a reference.
    virtual IfNotify* changeNotify() = 0;
    virtual IfMediaStream* primaryStream() = 0;
    virtual IfMediaStream* secondaryStream() = 0;
    virtual bool addPrimary(IfMediaStream* member) = 0;
    virtual bool removePrimary(IfMediaStream* member) = 0;
    virtual bool addSecondary(IfMediaStream* member) = 0;
    virtual bool removeSecondary(IfMediaStream* member) = 0;
    // The same as addPrimary and removePrimary.
    virtual bool addMember(IfMediaStream* member) = 0;
    virtual bool removeMember(IfMediaStream* member) = 0;

protected:
    ~IfArchiveReader() = default;
};
