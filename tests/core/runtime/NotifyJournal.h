/*
 * The journal creates one ref-counted Callback and subscribes it with cookie 0 in its constructor,
 * then unsubscribes it in its destructor. Each call the notifier makes appends an Entry under the
 * journal's mutex. The readers copy the whole list under that same mutex, so a test can check it
 * while notifications still arrive.
 */
#pragma once

#include "IfCallback.h"
#include "IfNotify.h"
#include "NotifyData.h"
#include "QCoreRefCounted.h"

#include <QMutex>

#include <vector>

// Subscribes to one notifier and keeps every notification it receives, in
// order, until it goes. Safe to be called from any thread.
class NotifyJournal
{
public:
    struct Entry
    {
        // The object the notifier passed with the notification, stored as given and not
        // referenced.
        IfUnknownObject* object;
        // The notification's data pointer as converted by NotifyData::toInt.
        int data;
        int value;
    };

    explicit NotifyJournal(IfNotify* notifier) : m_notifier(notifier), m_callback(new Callback(this))
    {
        // This is the journal's own reference. It is taken before subscribing and dropped only
        // after unsubscribing, so the callback stays alive for as long as the notifier can reach
        // it.
        m_callback->incRef();
        m_notifier->subscribe(m_callback, 0);
    }
    ~NotifyJournal()
    {
        m_notifier->unsubscribe(m_callback, 0);
        m_callback->decRef();
    }
    NotifyJournal(const NotifyJournal&) = delete;
    NotifyJournal& operator=(const NotifyJournal&) = delete;

    std::vector<Entry> entries() const
    {
        QMutexLocker lock(&m_mutex);
        return m_entries;
    }
    // Copies the full list under the lock only to return its size.
    int count() const { return int(entries().size()); }
    // The data of every notification, in order.
    std::vector<int> data() const
    {
        std::vector<int> result;
        for (const Entry& entry : entries())
            result.push_back(entry.data);
        return result;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_entries.clear();
    }

private:
    class Callback final : public QCoreRefCounted<IfCallback>
    {
    public:
        explicit Callback(NotifyJournal* journal) : m_journal(journal) {}
        bool query(const Uuid&, void**) override { return false; }
        void call(int, IfUnknownObject* object, void* data, int value) override
        {
            QMutexLocker lock(&m_journal->m_mutex);
            m_journal->m_entries.push_back({object, NotifyData::toInt(data), value});
        }

    private:
        // This is a raw back pointer to the journal. The journal unsubscribes the callback before
        // it goes.
        NotifyJournal* m_journal;
    };

    IfNotify* m_notifier;
    Callback* m_callback;
    mutable QMutex m_mutex;
    std::vector<Entry> m_entries;
};
