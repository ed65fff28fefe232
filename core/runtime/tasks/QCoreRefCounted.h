#pragma once

#include <atomic>

// The reference count of a counted object implementing `Interface` (whose
// second and third slots are incRef and decRef). The count starts at 0; the
// decRef that brings it back to 0 deletes the object in the calling thread.
template <class Interface>
class QCoreRefCounted : public Interface
{
public:
    int incRef() override
    {
        m_refCount.fetch_add(1, std::memory_order_relaxed);
        return 1;
    }

    int decRef() override
    {
        if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
            return 0;
        }
        return 1;
    }

    int refCount() const { return m_refCount.load(std::memory_order_acquire); }

protected:
    QCoreRefCounted() = default;
    virtual ~QCoreRefCounted() = default;

private:
    std::atomic<int> m_refCount{0};
};
