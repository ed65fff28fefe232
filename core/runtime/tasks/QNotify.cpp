#include "QNotify.h"

#include "IfCallback.h"
#include "QueryAnswer.h"

QNotify::QNotify() = default;

QNotify::~QNotify()
{
    QMutexLocker lock(&m_mutex);
    clear();
}

bool QNotify::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    // The IfUnknownObject answer is the IfNotify part, whose counting slots
    // stand at the end; nothing in the system calls it through that identifier.
    if (id == IfUnknownObject::IID || id == IfNotify::IID)
        return QueryAnswer::giveCounted<IfNotify>(out, this);
    return QueryAnswer::refuse(out);
}

int QNotify::incRef()
{
    m_refCount.fetch_add(1, std::memory_order_relaxed);
    return 1;
}

int QNotify::decRef()
{
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete this;
        return 0;
    }
    return 1;
}

bool QNotify::subscribe(IfCallback* callback, int cookie)
{
    if (!callback)
        return false;
    QMutexLocker lock(&m_mutex);
    callback->incRef();
    for (Entry& entry : m_entries) {
        if (!entry.callback && entry.cookie == 0) {
            entry = {callback, cookie};
            return true;
        }
    }
    m_entries.append({callback, cookie});
    return true;
}

bool QNotify::unsubscribe(IfCallback* callback, int cookie)
{
    if (!callback)
        return false;
    QMutexLocker lock(&m_mutex);
    const int count = m_entries.size();
    for (int i = 0; i < count; ++i) {
        Entry& entry = m_entries[i];
        if (entry.callback != callback || entry.cookie != cookie)
            continue;
        entry = {nullptr, 0};
        if (i == count - 1) {
            int size = count - 1;
            while (size > 0 && !m_entries[size - 1].callback && m_entries[size - 1].cookie == 0)
                --size;
            m_entries.resize(size);
        }
        // Released last: the release may delete the callback, whose
        // destructor may reach this notifier again.
        callback->decRef();
        return true;
    }
    return false;
}

bool QNotify::clear()
{
    QMutexLocker lock(&m_mutex);
    // Empty the list before releasing, so a release that reaches this
    // notifier again finds it consistent.
    const QVarLengthArray<Entry, 3> dropped = m_entries;
    m_entries.clear();
    for (const Entry& entry : dropped) {
        if (entry.callback)
            entry.callback->decRef();
    }
    return true;
}

void QNotify::notify(IfUnknownObject* object, void* data, int value)
{
    QMutexLocker lock(&m_mutex);
    // Entries added during this round past the current end are not called
    // now; the list may shrink or grow under the calls, so it is read by
    // index every time.
    const int count = m_entries.size();
    for (int i = 0; i < count && i < m_entries.size(); ++i) {
        const Entry entry = m_entries[i];
        if (!entry.callback)
            continue;
        // Kept alive for the call: it may unsubscribe itself from within.
        entry.callback->incRef();
        entry.callback->call(entry.cookie, object, data, value);
        entry.callback->decRef();
    }
}

int QNotify::entryCount()
{
    QMutexLocker lock(&m_mutex);
    return m_entries.size();
}
