/*
 * Tests the state machine of commands made through QIoAllocator. A command is pending until the
 * first complete or cancel, and that first change alone fixes the state and fires its notifier
 * once. The subscriber's cookie comes back in each call. CountingCallback tallies calls and wrong
 * arguments in atomics so that checks can run after other threads or re-entrant calls are done.
 * The cases cover every order of operations, a pending command, a subscriber that frees the
 * command while being notified, and a two-thread race.
 */
#include "MsgTestTypes.h"

#include "IfCallback.h"
#include "QCoreRefCounted.h"
#include "QIfPtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace msgtest;

namespace {

// Counts the notifications it receives and checks their arguments.
class CountingCallback final : public QCoreRefCounted<IfCallback>
{
public:
    bool query(const Uuid&, void**) override { return false; }
    // A command notification is expected to carry the cookie 7 given at subscribe, null object and
    // data, and value 0; any other mix counts as wrong.
    void call(int cookie, IfUnknownObject* object, void* data, int value) override
    {
        if (cookie != 7 || object || data || value != 0)
            wrongArguments.fetch_add(1);
        calls.fetch_add(1);
        if (action)
            action();
    }

    std::atomic<int> calls{0};
    std::atomic<int> wrongArguments{0};
    // Optional hook run after counting, used to drop a reference from inside the notification.
    std::function<void()> action;
};

// Callers adopt the result into QIfPtr instead of adding another reference.
IfLoginCmd* newCommand()
{
    QIoAllocator<QLoginCmd> allocator;
    void* out = nullptr;
    EXPECT_TRUE(allocator.create(&out));
    return static_cast<IfLoginCmd*>(out);
}

enum CmdOp { Succeed, Fail, Cancel };

} // namespace

// Only the first change leaves pending; it alone fires, once.
TEST(CmdStateTest, FirstChangeWinsAndFiresOnce)
{
    struct Case
    {
        const char* name;
        std::vector<CmdOp> ops;
        int state;
    };
    // For example {Cancel, Succeed}: cancel sets Cancelled and fires, so complete(true) finds the
    // command no longer pending and changes nothing.
    const std::vector<Case> cases = {
        {"complete true", {Succeed}, IfCmdBase::Succeeded},
        {"complete false", {Fail}, IfCmdBase::Failed},
        {"cancel", {Cancel}, IfCmdBase::Cancelled},
        {"complete true after cancel", {Cancel, Succeed}, IfCmdBase::Cancelled},
        {"cancel after complete false", {Fail, Cancel}, IfCmdBase::Failed},
        {"cancel after complete true", {Succeed, Cancel}, IfCmdBase::Succeeded},
        {"complete false after complete true", {Succeed, Fail}, IfCmdBase::Succeeded},
        {"cancel twice", {Cancel, Cancel}, IfCmdBase::Cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QIfPtr<IfLoginCmd> command;
        command.adopt(newCommand());
        QIfPtr<CountingCallback> callback(new CountingCallback);
        ASSERT_TRUE(command->notify()->subscribe(callback.get(), 7));
        for (CmdOp op : c.ops) {
            if (op == Cancel)
                command->cancel();
            else
                command->complete(op == Succeed);
        }
        EXPECT_EQ(command->state(), c.state);
        EXPECT_FALSE(command->isPending());
        EXPECT_TRUE(command->isDone());
        EXPECT_EQ(command->isSucceeded(), c.state == IfCmdBase::Succeeded);
        EXPECT_EQ(callback->calls, 1);
        EXPECT_EQ(callback->wrongArguments, 0);
    }
}

TEST(CmdStateTest, PendingCommandFiresNothing)
{
    QIfPtr<IfLoginCmd> command;
    command.adopt(newCommand());
    QIfPtr<CountingCallback> callback(new CountingCallback);
    command->notify()->subscribe(callback.get(), 7);
    EXPECT_TRUE(command->isPending());
    EXPECT_FALSE(command->isDone());
    EXPECT_FALSE(command->isSucceeded());
    EXPECT_EQ(callback->calls, 0);
}

// A subscriber may drop the last reference from within its notification.
TEST(CmdStateTest, SubscriberMayReleaseTheLastReference)
{
    // The allocator's reference is the only one, so the decRef in action frees the command while
    // complete is still notifying; alive falling from 1 to 0 shows that.
    QIoAllocator<QCountedCmd> allocator;
    void* out = nullptr;
    ASSERT_TRUE(allocator.create(&out));
    auto* command = static_cast<IfCountedCmd*>(out);
    QIfPtr<CountingCallback> callback(new CountingCallback);
    callback->action = [command] { command->decRef(); };
    command->notify()->subscribe(callback.get(), 7);
    ASSERT_EQ(QCountedCmd::alive, 1);
    command->complete(true);
    EXPECT_EQ(callback->calls, 1);
    EXPECT_EQ(QCountedCmd::alive, 0);
}

// Two threads complete and cancel the same command at the same moment:
// exactly one wins, and the notifier fires exactly once.
TEST(CmdStateTest, CompleteAndCancelRaceHasOneWinner)
{
    // A fresh command and callback each round give the race 500 chances to produce a second
    // notification.
    constexpr int rounds = 500;
    int succeeded = 0;
    int cancelled = 0;
    for (int round = 0; round < rounds; ++round) {
        QIfPtr<IfLoginCmd> command;
        command.adopt(newCommand());
        QIfPtr<CountingCallback> callback(new CountingCallback);
        command->notify()->subscribe(callback.get(), 7);

        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        // Each racer takes its own reference and reports ready before spinning on go, so both
        // threads are at the start line when go is set.
        auto racer = [&](bool cancel) {
            IfLoginCmd* held = command.get();
            held->incRef(); // each thread holds its own reference
            ready.fetch_add(1);
            while (!go.load(std::memory_order_acquire))
                std::this_thread::yield();
            if (cancel)
                held->cancel();
            else
                held->complete(true);
            held->decRef();
        };
        std::thread completer(racer, false);
        std::thread canceller(racer, true);
        while (ready.load() < 2)
            std::this_thread::yield();
        // The release store pairs with the racers' acquire loads to start both at once.
        go.store(true, std::memory_order_release);
        completer.join();
        canceller.join();

        // Exactly one notification per round, whichever thread won; the state shows the winner.
        ASSERT_EQ(callback->calls, 1) << "round " << round;
        const int state = command->state();
        ASSERT_TRUE(state == IfCmdBase::Succeeded || state == IfCmdBase::Cancelled) << state;
        (state == IfCmdBase::Succeeded ? succeeded : cancelled)++;
    }
    EXPECT_EQ(succeeded + cancelled, rounds);
}
