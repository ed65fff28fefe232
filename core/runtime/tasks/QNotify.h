#pragma once

#include "IfNotify.h"

#include <QMutex>
#include <QVarLengthArray>

#include <atomic>

class IfUnknownObject;

// A notifier: keeps the subscribed callbacks in subscription order and calls
// each of them with the same arguments. Its mutex is recursive and held while
// the callbacks run, so a callback may subscribe, unsubscribe, clear or notify
// on the same notifier from within its call, and the callbacks of one notifier
// never run at the same time.
//
// Usually a member of its owner: then it is only lent out and never released
// to a count of 0.
class QNotify final : public IfNotify
{
    Q_DISABLE_COPY(QNotify)

public:
    QNotify();
    ~QNotify() override;

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    // Reuses the first free entry, else appends; always true.
    bool subscribe(IfCallback* callback, int cookie) override;
    bool unsubscribe(IfCallback* callback, int cookie) override;
    bool clear() override;
    int incRef() override;
    int decRef() override;

    // Called by the notifier's owner, after releasing its own lock: calls
    // every subscribed callback with (cookie, object, data, value).
    void notify(IfUnknownObject* object = nullptr, void* data = nullptr, int value = 0);

    // Number of entries, free ones inside the list included.
    int entryCount();

    virtual bool _query(const Uuid& id, void** out);

private:
    struct Entry
    {
        IfCallback* callback;
        int cookie;
    };

    std::atomic<int> m_refCount{0};
    // Three entries fit without allocation; the capacity doubles when full.
    QVarLengthArray<Entry, 3> m_entries;
    QMutex m_mutex{QMutex::Recursive};
};
