/*
 * Files allocators under an identifier and, when given, a name, keeps each accepted pointer once
 * in the owned list, and creates objects through whichever allocator a key finds. After close no
 * registration is filed. deleteAllocators nulls every lookup entry before deleting, so a later
 * allocate returns false instead of reaching a deleted allocator.
 */
#include "QIoManager.h"

#include "IfIoAllocator.h"
#include "QueryAnswer.h"

#include <algorithm>

QIoManager::QIoManager() = default;

QIoManager::~QIoManager()
{
    deleteAllocators();
}

bool QIoManager::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownInterface::IID || id == IfIoManager::IID)
        return QueryAnswer::give<IfIoManager>(out, this);
    return QueryAnswer::refuse(out);
}

void QIoManager::registerAllocator(const Uuid& id, const char* name, IfIoAllocator* allocator)
{
    if (!allocator)
        return;
    // Once closed, the allocator is deleted unless it is already owned, in which case
    // deleteAllocators or the destructor deletes it.
    if (m_closed.load(std::memory_order_acquire)) {
        // The caller handed it over: it is not filed, and not leaked either.
        if (std::find(m_owned.begin(), m_owned.end(), allocator) == m_owned.end())
            delete allocator;
        return;
    }
    if (std::find(m_owned.begin(), m_owned.end(), allocator) == m_owned.end())
        m_owned.push_back(allocator);
    // A repeated identifier or name replaces the earlier entry, while the earlier allocator stays
    // in m_owned and is deleted later.
    m_byId[id] = allocator;
    if (name)
        m_byName.insert(QString::fromLatin1(name), allocator);
}

bool QIoManager::allocate(const char* name, void** out)
{
    if (!name)
        return false;
    IfIoAllocator* allocator = m_byName.value(QString::fromLatin1(name));
    return allocator && allocator->create(out);
}

bool QIoManager::allocate(const Uuid& id, void** out)
{
    const auto found = m_byId.find(id);
    return found != m_byId.end() && found->second && found->second->create(out);
}

void QIoManager::close()
{
    m_closed.store(true, std::memory_order_release);
}

bool QIoManager::isClosed() const
{
    return m_closed.load(std::memory_order_acquire);
}

void QIoManager::deleteAllocators()
{
    for (auto& entry : m_byId)
        entry.second = nullptr;
    for (auto it = m_byName.begin(); it != m_byName.end(); ++it)
        it.value() = nullptr;
    for (IfIoAllocator* allocator : m_owned)
        delete allocator;
    m_owned.clear();
}
