#pragma once

#include "IfUnknownInterface.h"

#include <utility>

// Holds one counted interface pointer of T (whose second and third slots are
// incRef and decRef) and releases it when it goes.
template <class T>
class QIfPtr
{
public:
    QIfPtr() = default;
    // Takes its own reference on `p`.
    explicit QIfPtr(T* p) : m_ptr(p) { if (m_ptr) m_ptr->incRef(); }
    QIfPtr(const QIfPtr& other) : QIfPtr(other.m_ptr) {}
    QIfPtr(QIfPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    ~QIfPtr() { if (m_ptr) m_ptr->decRef(); }

    QIfPtr& operator=(const QIfPtr& other) { reset(other.m_ptr); return *this; }
    QIfPtr& operator=(QIfPtr&& other) noexcept
    {
        if (this != &other) {
            T* old = std::exchange(m_ptr, std::exchange(other.m_ptr, nullptr));
            if (old) old->decRef();
        }
        return *this;
    }
    QIfPtr& operator=(T* p) { reset(p); return *this; }

    // Replaces the pointer: references the new one before releasing the old
    // one; nothing happens when both are the same.
    void reset(T* p = nullptr)
    {
        if (p == m_ptr) return;
        if (p) p->incRef();
        T* old = std::exchange(m_ptr, p);
        if (old) old->decRef();
    }

    // Adopts a pointer that already carries one reference for us (the result
    // of query or of a factory's out argument).
    void adopt(T* p)
    {
        // When `p` is the pointer already held, its extra reference goes.
        T* old = std::exchange(m_ptr, p);
        if (old) old->decRef();
    }

    // Hands the held reference to the caller.
    T* detach() { return std::exchange(m_ptr, nullptr); }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

    // Asks `source` for T by T::IID and adopts the result (empty on failure).
    static QIfPtr queryFrom(IfUnknownInterface* source)
    {
        QIfPtr result;
        void* out = nullptr;
        if (source && source->query(T::IID, &out))
            result.m_ptr = static_cast<T*>(out);
        return result;
    }

private:
    T* m_ptr = nullptr;
};
