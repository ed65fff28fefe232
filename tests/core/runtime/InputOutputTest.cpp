/*
 * Tests QInput and QOutput: their active state, the input's acknowledgement, their names, and the
 * notifications each change sends. Provider-side changes go through the IfInputService and
 * IfOutputService interfaces, while reads and acknowledge go through the objects themselves.
 * NotifyJournal subscribers count the notifications. An input notifies only when its state
 * changes, an output notifies every report, and names are notified on every set.
 */
#include "IfObjectProxyObserver.h"
#include "NotifyJournal.h"
#include "QIfPtr.h"
#include "QInput.h"
#include "QOutput.h"
#include "NullProxyObserver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Counts the notifications of the input's active and acknowledgement
// notifiers.
class InputWatch
{
public:
    // Both journals subscribe at construction, so only notifications sent afterwards are counted.
    explicit InputWatch(IfInput* input) : m_active(input->activeNotify()), m_acknowledge(input->acknowledgeNotify()) {}
    std::pair<int, int> counts() const { return {m_active.count(), m_acknowledge.count()}; }
    // Cleared before each step, so the counts refer to that step alone.
    void clear()
    {
        m_active.clear();
        m_acknowledge.clear();
    }

private:
    NotifyJournal m_active;
    NotifyJournal m_acknowledge;
};

TEST(InputTest, AlarmCycle)
{
    QIfPtr<QInput> input(new QInput(nullptr, "input.live.0.ovra.001.4"));
    // State is set through the service interface, the provider's side; reads and acknowledge go
    // through QInput.
    IfInputService* service = input.get();
    EXPECT_FALSE(input->isActive());
    EXPECT_TRUE(input->acknowledged());
    InputWatch watch(input.get());

    enum Op { Active, Inactive, Acknowledge };
    struct Step
    {
        Op op;
        bool active;
        bool acknowledged;
        int activeNotified;
        int acknowledgeNotified;
    };
    // Each row gives an operation, the expected state after it, and the notifications it must
    // send; for example, Active from an inactive, acknowledged input gives true, false, 1, 1.
    const Step steps[] = {
        {Inactive, false, true, 0, 0},
        // Activation clears the acknowledgement: both notifiers fire.
        {Active, true, false, 1, 1},
        {Active, true, false, 0, 0},
        {Acknowledge, true, true, 0, 1},
        {Acknowledge, true, true, 0, 0},
        // Going inactive leaves the acknowledgement alone.
        {Inactive, false, true, 1, 0},
        {Active, true, false, 1, 1},
        {Inactive, false, false, 1, 0},
        // Active again while still unacknowledged: nothing to clear.
        {Active, true, false, 1, 0},
        {Acknowledge, true, true, 0, 1},
    };
    int number = 0;
    for (const Step& step : steps) {
        // Numbers the rows from 1, so a failure names its step.
        SCOPED_TRACE(++number);
        watch.clear();
        switch (step.op) {
        case Active: service->setActive(true); break;
        case Inactive: service->setActive(false); break;
        case Acknowledge: input->acknowledge(); break;
        }
        EXPECT_EQ(input->isActive(), step.active);
        EXPECT_EQ(input->acknowledged(), step.acknowledged);
        EXPECT_EQ(watch.counts(), std::make_pair(step.activeNotified, step.acknowledgeNotified));
    }
}

TEST(InputTest, ActiveNotifierFiresBeforeTheAcknowledgementNotifier)
{
    QIfPtr<QInput> input(new QInput(nullptr, "input.live.0.ovra.001.4"));
    NotifyJournal active(input->activeNotify());
    bool activeFirst = false;
    // At the acknowledgement's notification the active one is already in.
    class Check final : public QCoreRefCounted<IfCallback>
    {
    public:
        // When the acknowledgement notifier calls it, it records whether the active journal has
        // already counted exactly one notification.
        Check(NotifyJournal& active, bool& result) : m_active(active), m_result(result) {}
        bool query(const Uuid&, void**) override { return false; }
        void call(int, IfUnknownObject*, void*, int) override { m_result = m_active.count() == 1; }

    private:
        NotifyJournal& m_active;
        bool& m_result;
    };
    QIfPtr<IfCallback> check(new Check(active, activeFirst));
    // Subscribed only for the one change and unsubscribed before check leaves scope.
    input->acknowledgeNotify()->subscribe(check.get(), 0);
    static_cast<IfInputService*>(input.get())->setActive(true);
    input->acknowledgeNotify()->unsubscribe(check.get(), 0);
    EXPECT_TRUE(activeFirst);
}

TEST(OutputTest, EveryReportOfTheStateIsNotified)
{
    QIfPtr<QOutput> output(new QOutput(nullptr, "output.live.0.ovra.001.1"));
    IfOutputService* service = output.get();
    EXPECT_FALSE(output->isActive());
    NotifyJournal active(output->activeNotify());
    // Unlike the input, the output notifies repeated values too: four reports give four
    // notifications.
    const bool reports[] = {false, true, true, false};
    int number = 0;
    for (bool report : reports) {
        service->setActive(report);
        EXPECT_EQ(output->isActive(), report);
        EXPECT_EQ(active.count(), ++number);
    }
}

TEST(InputOutputTest, NamesAreNotifiedEvenWhenUnchangedAndSurviveDetach)
{
    QIfPtr<QInput> input(new QInput(nullptr, "input.live.0.ovra.001.4"));
    QIfPtr<QOutput> output(new QOutput(nullptr, "output.live.0.ovra.001.1"));
    EXPECT_EQ(input->name(), "input.live.0.ovra.001.4");
    EXPECT_EQ(output->name(), "output.live.0.ovra.001.1");
    NotifyJournal inputNames(input->nameNotify());
    NotifyJournal outputNames(output->nameNotify());

    // Names are set while a provider is attached.
    coretest::NullProxyObserver provider;
    IfInputService* inputService = input.get();
    IfOutputService* outputService = output.get();
    ASSERT_TRUE(inputService->attach(&provider));
    ASSERT_TRUE(outputService->attach(&provider));
    // The same names are set twice, and both sets are notified, so each journal counts 2.
    for (int i = 0; i < 2; ++i) {
        inputService->setName("Door");
        outputService->setName("Siren");
    }
    inputService->setActive(true);
    outputService->setActive(true);
    EXPECT_EQ(inputNames.count(), 2);
    EXPECT_EQ(outputNames.count(), 2);
    // Name notifications carry no object.
    EXPECT_EQ(inputNames.entries()[0].object, nullptr);

    // Detaching keeps the last name and active state.
    ASSERT_TRUE(inputService->detach());
    ASSERT_TRUE(outputService->detach());
    EXPECT_EQ(input->name(), "Door");
    EXPECT_EQ(output->name(), "Siren");
    EXPECT_TRUE(input->isActive());
    EXPECT_TRUE(output->isActive());
}

// The provider reports from its thread while clients read from theirs: every
// report is notified once and the last one is what everybody reads.
TEST(OutputTest, ReportsFromAnotherThreadAreAllSeen)
{
    QIfPtr<QOutput> output(new QOutput(nullptr, "output.live.0.ovra.001.1"));
    NotifyJournal active(output->activeNotify());
    // Reports alternate between true and false; the last one, i = 19999, is odd, so the final
    // state is false.
    constexpr int kReports = 20000;
    std::atomic<bool> done{false};
    // Reads continuously while the provider reports from its own thread.
    std::thread reader([&] {
        while (!done.load())
            (void)output->isActive();
    });
    std::thread provider([&] {
        for (int i = 0; i < kReports; ++i)
            static_cast<IfOutputService*>(output.get())->setActive(i % 2 == 0);
    });
    provider.join();
    // Stops the reader only after every report has been made.
    done = true;
    reader.join();
    EXPECT_EQ(active.count(), kReports);
    EXPECT_FALSE(output->isActive());
}

} // namespace
