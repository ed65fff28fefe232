/*
 * Drives the PTZ preset actions of the fixture's task through scripted steps and checks which
 * presets the fake device was asked to recall, and when. Each case adds one action and configures
 * it on video 1 with preset 5, plus 7 for the two-preset type. It then plays steps that switch the
 * task through the fixture's input pulse, advance the clock, trigger a one-shot run or break the
 * configuration, checking the running recall count after every step. A second test covers
 * descriptions, Get answers and the reload of settings after a reconnection.
 */
#include "ItemFixture.h"

#include <vector>

using namespace schedtest;

namespace {

struct PtzStep
{
    // Advance moves the harness clock by value milliseconds; LoseChannel sends a Set with an
    // invalid video name, which fails and leaves the action described as not configured, as
    // DescriptionsGetAndSettings shows.
    enum Op { On, Off, Advance, Trigger, LoseChannel } op;
    qint64 value;
    int recalls; // presets recalled so far
};

class PtzActionsTest : public ItemFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp must run first so the task exists; video 1 is named Door, the name the
        // descriptions print.
        ItemFixture::SetUp();
        device.serveVideo(1);
        device.setVideoName(1, "Door");
    }

    int setPreset(const QString& id, const QString& video, int preset, int wait)
    {
        return send<IfSetPtzPreset>("SetPtzPreset", {Task, id, video, preset, wait});
    }
    int setPresets(const QString& id, const QString& video, int first, int second, int wait)
    {
        return send<IfSetPtzPresets>("SetPtzPresets", {Task, id, video, first, second, wait});
    }

    using Recalls = QList<QPair<QString, int>>;
    // Builds the expected recall log: one pair of video 1's name and a preset per entry, in recall
    // order.
    Recalls recalls(const QList<int>& presets) const
    {
        Recalls list;
        for (int preset : presets)
            list.append({device.videoName(1), preset});
        return list;
    }
};

// Presets 5 (and 7 for the return) on a channel; the task is made active
// and inactive by an input event.
TEST_F(PtzActionsTest, PresetsAreRecalledWhenTheTaskBeginsAndEnds)
{
    const struct
    {
        const char* name;
        const char* type;
        int wait;
        bool configured;
        std::vector<PtzStep> steps;
        QList<int> presets;
    } cases[] = {
        {"one preset after the wait", "SchedulerPtzPreset", 10, true,
         {{PtzStep::On, 0, 0}, {PtzStep::Advance, 9999, 0}, {PtzStep::Advance, 1, 1}, {PtzStep::Off, 0, 1}},
         {5}},
        {"one preset: ending before the wait recalls nothing", "SchedulerPtzPreset", 10, true,
         {{PtzStep::On, 0, 0}, {PtzStep::Advance, 4000, 0}, {PtzStep::Off, 0, 0}, {PtzStep::Advance, 20000, 0}},
         {}},
        {"one preset without a wait: on the next turn", "SchedulerPtzPreset", 0, true, {{PtzStep::On, 0, 1}}, {5}},
        {"one preset: a one-shot run recalls nothing", "SchedulerPtzPreset", 10, true,
         {{PtzStep::Trigger, 0, 0}, {PtzStep::Advance, 20000, 0}},
         {}},
        {"one preset: a channel lost while waiting recalls nothing", "SchedulerPtzPreset", 10, true,
         {{PtzStep::On, 0, 0}, {PtzStep::Advance, 4000, 0}, {PtzStep::LoseChannel, 0, 0}, {PtzStep::Advance, 20000, 0}},
         {}},
        {"two presets: the first at once, the return after the wait", "SchedulerPtzPresets", 5, true,
         {{PtzStep::On, 0, 1}, {PtzStep::Off, 0, 1}, {PtzStep::Advance, 4999, 1}, {PtzStep::Advance, 1, 2}},
         {5, 7}},
        {"two presets: a new begin within the wait cancels the return", "SchedulerPtzPresets", 5, true,
         {{PtzStep::On, 0, 1}, {PtzStep::Off, 0, 1}, {PtzStep::Advance, 2000, 1}, {PtzStep::On, 0, 2}, {PtzStep::Advance, 10000, 2}},
         {5, 5}},
        {"two presets: a one-shot run recalls both", "SchedulerPtzPresets", 5, true,
         {{PtzStep::Trigger, 0, 1}, {PtzStep::Advance, 4999, 1}, {PtzStep::Advance, 1, 2}},
         {5, 7}},
        {"two presets: no one-shot run without a wait", "SchedulerPtzPresets", 0, true,
         {{PtzStep::Trigger, 0, 0}, {PtzStep::Advance, 1000, 0}},
         {}},
        {"two presets: a channel lost while returning recalls nothing", "SchedulerPtzPresets", 5, true,
         {{PtzStep::On, 0, 1}, {PtzStep::Off, 0, 1}, {PtzStep::LoseChannel, 0, 1}, {PtzStep::Advance, 10000, 1}},
         {5}},
        {"two presets not configured", "SchedulerPtzPresets", 5, false,
         {{PtzStep::On, 0, 0}, {PtzStep::Off, 0, 0}, {PtzStep::Advance, 10000, 0}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty recall log and its own new action, while the fixture's
        // pulse input event is added once and reused by every case.
        device.recalled.clear();
        const QString id = addAction(c.type);
        const bool single = QString(c.type) == "SchedulerPtzPreset";
        if (c.configured) {
            ASSERT_EQ(single ? setPreset(id, device.videoName(1), 5, c.wait)
                             : setPresets(id, device.videoName(1), 5, 7, c.wait),
                      Succeeded);
        }
        int index = 0;
        for (const PtzStep& step : c.steps) {
            SCOPED_TRACE(index++);
            switch (step.op) {
            case PtzStep::On: pulse(true); break;
            case PtzStep::Off: pulse(false); break;
            case PtzStep::Advance: h.advance(step.value); break;
            case PtzStep::Trigger: h.scheduler()->task(Task)->trigger(0); break;
            case PtzStep::LoseChannel:
                EXPECT_EQ(single ? setPreset(id, "bad name", 6, 1) : setPresets(id, "bad name", 6, 8, 1), Failed);
                break;
            }
            // Checked after every step, so a recall that comes too early fails at that step: in
            // the first case the 9999 ms advance must still show 0, and only the final 1 ms brings
            // it to 1.
            EXPECT_EQ(device.recalled.size(), step.recalls);
        }
        EXPECT_EQ(device.recalled, recalls(c.presets));
        // Ending with the task inactive and the action deleted keeps a pending begin or return of
        // this case from recalling into the next one.
        pulse(false);
        auto del = h.make<IfDelAction>("DelAction");
        *cmdRequest(del.get()) = QDelActionReq{Task, id};
        ASSERT_EQ(h.run(del.get()), Succeeded);
    }
}

TEST_F(PtzActionsTest, DescriptionsGetAndSettings)
{
    const QString one = addAction("SchedulerPtzPreset");
    const QString two = addAction("SchedulerPtzPresets");
    EXPECT_EQ(actionText(one), "(item not configured)");
    EXPECT_EQ(actionText(two), "(item not configured)");
    ASSERT_EQ(setPreset(one, device.videoName(1), 3, 10), Succeeded);
    ASSERT_EQ(setPresets(two, device.videoName(1), 4, 9, 5), Succeeded);
    EXPECT_EQ(actionText(one), "Recall preset 3 on Door after 10 sec.");
    EXPECT_EQ(actionText(two), "Recall preset 4 on Door. In the end recall preset 9 after 5 sec.");

    // A failed Set keeps the stored values; a reconnection reloads them.
    EXPECT_EQ(setPresets(two, "bad name", 1, 2, 3), Failed);
    // The failed Set leaves the action described as not configured, yet after the reconnection
    // below the Get answers still return 4, 9 and 5, reloaded from the settings.
    EXPECT_EQ(actionText(two), "(item not configured)");
    h.disconnect();
    h.connect();
    const auto first = get<IfGetPtzPreset>("GetPtzPreset", {Task, one});
    EXPECT_EQ(first.videoId, device.videoName(1));
    EXPECT_EQ(first.preset, 3);
    EXPECT_EQ(first.waitTime, 10);
    const auto second = get<IfGetPtzPresets>("GetPtzPresets", {Task, two});
    EXPECT_EQ(second.videoId, device.videoName(1));
    EXPECT_EQ(second.preset1, 4);
    EXPECT_EQ(second.preset2, 9);
    EXPECT_EQ(second.waitTime, 5);
    QDomDocument list;
    ASSERT_TRUE(list.setContent(second.channels));
    EXPECT_EQ(list.documentElement().tagName(), "item");

    // Both actions run on one begin: the two-preset action recalls 4 at once, the single one
    // recalls 3 after its 10 s wait, and ending the task recalls 9 after the 5 s wait.
    pulse(true);
    EXPECT_EQ(device.recalled, recalls({4}));
    h.advance(10000);
    EXPECT_EQ(device.recalled, recalls({4, 3}));
    pulse(false);
    h.advance(5000);
    EXPECT_EQ(device.recalled, recalls({4, 3, 9}));
}

} // namespace
