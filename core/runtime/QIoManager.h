#pragma once

#include "IfIoManager.h"
#include "UuidHash.h"

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <unordered_map>
#include <vector>

// The registry of message and command allocators, by registration name and
// by interface identifier. Registration happens in the core task-scheduler
// thread while core starts; after close the registries are only read, from
// any thread, without a lock.
//
// The manager owns every allocator handed to registerAllocator, also one
// that a later registration replaced under its name (it may still be filed
// under its identifier) and one that arrived after close (deleted at once).
class QIoManager final : public IfIoManager
{
    Q_DISABLE_COPY(QIoManager)

public:
    QIoManager();
    // Deletes the allocators that deleteAllocators has not deleted.
    ~QIoManager();

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    void registerAllocator(const Uuid& id, const char* name, IfIoAllocator* allocator) override;
    bool allocate(const char* name, void** out) override;
    bool allocate(const Uuid& id, void** out) override;

    // No registration is accepted from now on.
    void close();
    bool isClosed() const;
    // Deletes every allocator. The keys stay filed but allocate no longer
    // finds an allocator under them.
    void deleteAllocators();

    virtual bool _query(const Uuid& id, void** out);

private:
    std::atomic<bool> m_closed{false};
    std::unordered_map<Uuid, IfIoAllocator*, UuidHash> m_byId;
    QHash<QString, IfIoAllocator*> m_byName;
    // Every allocator accepted, each once.
    std::vector<IfIoAllocator*> m_owned;
};
