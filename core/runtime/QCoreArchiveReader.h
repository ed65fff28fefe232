#pragma once

#include "IfArchiveReader.h"
#include "QNotify.h"

#include <QMutex>

#include <memory>

class IfApp;
class QCoreArchiveMediaStream;

// One archive player's reader: keeps the map range that the player's map bar
// shows and two composite streams that the server plug-ins feed. The plug-ins
// open their archive connections while a range is set and close them when it
// is cleared.
//
// Called from the GUI thread and from the network thread. The mutex guards
// only the range; the change notification goes out after it is released, in
// the caller's thread.
class QCoreArchiveReader final : public IfArchiveReader
{
    Q_DISABLE_COPY(QCoreArchiveReader)

public:
    explicit QCoreArchiveReader(IfApp* app);
    ~QCoreArchiveReader();

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    void setMapRange(qint64 begin, qint64 end) override;
    qint64 mapBegin() override;
    qint64 mapEnd() override;
    IfNotify* changeNotify() override;
    IfMediaStream* primaryStream() override;
    IfMediaStream* secondaryStream() override;
    bool addPrimary(IfMediaStream* member) override;
    bool removePrimary(IfMediaStream* member) override;
    bool addSecondary(IfMediaStream* member) override;
    bool removeSecondary(IfMediaStream* member) override;
    bool addMember(IfMediaStream* member) override;
    bool removeMember(IfMediaStream* member) override;

    virtual bool _query(const Uuid& id, void** out);

private:
    QMutex m_mutex;
    qint64 m_mapBegin = 0;
    qint64 m_mapEnd = 0;
    QNotify m_changeNotify;
    std::unique_ptr<QCoreArchiveMediaStream> m_primary;
    std::unique_ptr<QCoreArchiveMediaStream> m_secondary;
};
