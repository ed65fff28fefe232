#pragma once

#include "IfTask.h"
#include "QCoreRefCounted.h"

#include <atomic>
#include <functional>
#include <utility>

namespace coretest {

// A task that runs a function.
struct TestTask final : QCoreRefCounted<IfTask>
{
    explicit TestTask(std::function<void()> f) : fn(std::move(f)) {}
    bool query(const Uuid&, void**) override { return false; }
    void execute() override { fn(); }
    std::function<void()> fn;
};

// A task that runs a function and counts its own destruction in
// `destroyed` (when given).
class CountedTask final : public QCoreRefCounted<IfTask>
{
public:
    CountedTask(std::function<void()> body, std::atomic<int>* destroyed = nullptr)
        : m_body(std::move(body))
        , m_destroyed(destroyed)
    {
    }
    ~CountedTask() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }
    bool query(const Uuid&, void**) override { return false; }
    void execute() override { m_body(); }

private:
    std::function<void()> m_body;
    std::atomic<int>* m_destroyed;
};

} // namespace coretest
