// The archive transport actions on real archive players over scripted
// readers: which player an action drives (its own context's, else the
// current window's, followed as windows change), the on/off icon that
// follows the player's state, and the cases where triggering does nothing.
// Once end to end: the real core stepping the simulated server's recording.
#include "ArchivePlayerInterface.h"
#include "ArchiveTestSupport.h"
#include "ControlResources.h"
#include "IfApp.h"
#include "IfVideoChannel.h"
#include "IfVideoStream.h"
#include "OvraSimArchive.h"
#include "OvraSimRecording.h"
#include "OvraSimServer.h"
#include "QArchiveAction.h"
#include "QArchiveActionFactory.h"
#include "QIconManager.h"
#include "QWindowManager.h"
#include "TestCoreApp.h"
#include "TestWait.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Two scripted players built from the same three values, with a window manager and an action
// factory that share the fixture's root object.
class ArchiveActionTest : public ::testing::Test
{
protected:
    ArchiveActionTest()
        : m_players({{1000, 1040, 1080}, {1000, 1040, 1080}})
        , m_windows(&m_players.kov, nullptr)
        , m_factory(&m_players.kov, 3)
    {
        // Registers the compiled-in resources so the "icons" search path can find the icons under
        // :/icons.
        registerControlResources();
        QDir::setSearchPaths("icons", {":/icons"});
        TestKov& kov = m_players.kov;
        // Both members of each pair point at the same object, so whichever one the code under test
        // reads, it reaches the same manager.
        kov.parts.iconManager = &m_icons;
        kov.parts.icons = &m_icons;
        kov.parts.windowManager = &m_windows;
        kov.parts.windows = &m_windows;
    }

    // Each id is prefixed with "ArchiveAction.". With no parent, the unique_ptr alone owns the
    // action.
    std::unique_ptr<QAction> make(const QString& command, const QVariantHash& params = {})
    {
        return std::unique_ptr<QAction>(m_factory.createAction(nullptr, "ArchiveAction." + command, params));
    }

    int state(int player) { return m_players.archive->player(player)->state(); }

    // The icon manager's icon of the command in that state (1 on, 2 off).
    qint64 iconKey(const char* command, int state) { return m_icons.icon(command, state).cacheKey(); }

    ScriptedPlayers m_players;
    QIconManager m_icons;
    QWindowManager m_windows;
    QArchiveActionFactory m_factory;
    // Plain objects that stand in as the windows registered with the window manager.
    QObject m_window1;
    QObject m_window2;
};

} // namespace

TEST_F(ArchiveActionTest, ABoundActionDrivesItsPlayerAndShowsItsState)
{
    // Makes sure the icons actually loaded before any icon keys are compared.
    ASSERT_FALSE(m_icons.icon("play", 1).isNull());
    const std::unique_ptr<QAction> play = make("play", {{"archnum", 0}});
    const std::unique_ptr<QAction> stop = make("stop", {{"archnum", 0}});
    ASSERT_TRUE(play && stop);
    EXPECT_EQ(play->text(), "Play X1");
    EXPECT_EQ(stop->text(), "Stop");
    EXPECT_EQ(state(0), Stopped);
    // A stopped player shows play as off (2) and stop as on (1).
    EXPECT_EQ(play->icon().cacheKey(), iconKey("play", 2));
    EXPECT_EQ(stop->icon().cacheKey(), iconKey("stop", 1));

    play->trigger();
    EXPECT_EQ(state(0), PlayX1);
    EXPECT_EQ(state(1), Stopped) << "only the bound player plays";
    // The icon follows the player's state only after the triggered command, so it is polled rather
    // than read once.
    ASSERT_EQ_SOON(iconKey("play", 1), play->icon().cacheKey(), 10000);
    EXPECT_EQ(stop->icon().cacheKey(), iconKey("stop", 2));

    stop->trigger();
    EXPECT_EQ(state(0), Stopped);
    ASSERT_EQ_SOON(iconKey("play", 2), play->icon().cacheKey(), 10000);
    EXPECT_EQ(stop->icon().cacheKey(), iconKey("stop", 1));
}

TEST_F(ArchiveActionTest, AnUnboundActionFollowsTheCurrentWindowsPlayer)
{
    // window1's context names player 1 and window2's names player 0, so the two windows point the
    // action at different players.
    ASSERT_TRUE(m_windows.addWindow("window1", {{"archnum", 1}}, &m_window1));
    ASSERT_TRUE(m_windows.addWindow("window2", {{"archnum", 0}}, &m_window2));
    m_windows.setCurrent("window1");
    // The action is released to a raw pointer to reach archiveNumber, and ownership goes straight
    // back into a unique_ptr.
    auto* play = static_cast<QArchiveAction*>(make("play").release());
    std::unique_ptr<QAction> owner(play);
    // The action has no archnum of its own, so it takes the current window's.
    EXPECT_EQ(play->archiveNumber(), 1);

    play->trigger();
    EXPECT_EQ(state(1), PlayX1);
    EXPECT_EQ(state(0), Stopped);
    ASSERT_EQ_SOON(iconKey("play", 1), play->icon().cacheKey(), 10000);

    // Player 0 is stopped: the icon turns off with the rebinding.
    m_windows.setCurrent("window2");
    EXPECT_EQ(play->archiveNumber(), 0);
    // Rebinding refreshes the icon straight away, without waiting, to match player 0's stopped
    // state.
    EXPECT_EQ(play->icon().cacheKey(), iconKey("play", 2));
    play->trigger();
    EXPECT_EQ(state(0), PlayX1);
    ASSERT_EQ_SOON(iconKey("play", 1), play->icon().cacheKey(), 10000);
}

TEST_F(ArchiveActionTest, WithoutAPlayerOrAKnownCommandTriggeringDoesNothing)
{
    ASSERT_TRUE(m_windows.addWindow("plain", {}, &m_window1));
    ASSERT_TRUE(m_windows.addWindow("none", {{"archnum", -1}}, &m_window2));
    const struct
    {
        const char* what;
        const char* command;
        QVariantHash params;
        const char* current;
    } cases[] = {
        {"no number anywhere", "play", {}, "plain"},
        {"-1 in both contexts", "play_x2", {{"archnum", -1}}, "none"},
        {"no such player", "play_max", {{"archnum", 7}}, "plain"},
        {"no current window", "play_back", {}, ""},
        {"unknown command", "rewind", {{"archnum", 0}}, "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty name leaves no window current.
        m_windows.setCurrent(c.current);
        const std::unique_ptr<QAction> action = make(c.command, c.params);
        ASSERT_TRUE(action);
        const qint64 icon = action->icon().cacheKey();
        action->trigger();
        EXPECT_EQ(state(0), Stopped);
        EXPECT_EQ(state(1), Stopped);
        // The icon must not change either, so nothing was applied.
        EXPECT_EQ(action->icon().cacheKey(), icon);
    }
    const std::unique_ptr<QAction> unknown = make("rewind", {{"archnum", 0}});
    // An unknown command gives an action that is disabled and has no text.
    EXPECT_FALSE(unknown->isEnabled());
    EXPECT_TRUE(unknown->text().isEmpty());
}

TEST(ArchiveActionCore, PlayMakesThePlayerAskTheServerForFrames)
{
    SimArchiveSite site(1);
    ASSERT_TRUE(site.error.isEmpty()) << qPrintable(site.error);
    TestCoreApp& core = *site.core;
    ovrasim::OvraSimServer& sim = *site.sim;
    const QIfPtr<IfVideoChannel> channel = waitForVideoChannel(core.app(), "video.arch.0.ovra.001.0");
    ASSERT_TRUE(channel);
    // Watched as an archive view watches it: a stream nobody watches cannot
    // deliver, and the player's error saying so may come at any time, after
    // the stop below included.
    IfVideoStream* stream = channel->stream(0);
    ASSERT_TRUE(stream);
    int subscriber = 0;
    // The subscriber's address serves as the subscription key. The same address is used to
    // unsubscribe before the archive stops.
    ASSERT_TRUE(stream->subscribeLive(&subscriber, 176, 144));

    QKovTaskScheduler gui;
    TestKov kov;
    kov.parts.app = core.app();
    kov.parts.guiThread = &gui;
    QKovArchive archive(&kov, nullptr);
    kov.parts.archive = &archive;
    kov.parts.archiveInterface = &archive;
    archive.start();
    ArchivePlayerInterface* player = archive.player(0);
    ASSERT_NE(nullptr, player);
    // The map range reaches 10000 past each end of the recording.
    player->setMapRange(ovrasim::OvraSimRecording::kBegin - 10000, ovrasim::OvraSimRecording::kEnd + 10000);
    ASSERT_TRUE(player->seek(ovrasim::OvraSimRecording::kBegin + 2000));
    // Waits until the player has finished syncing, so that the play below starts from a settled
    // state.
    ASSERT_SOON(player->minTime() == ovrasim::OvraSimRecording::kBegin && !player->isSyncing(), 20000);

    QArchiveActionFactory factory(&kov, 3);
    const std::unique_ptr<QAction> play(factory.createAction(nullptr, "ArchiveAction.play", {{"archnum", 0}}));
    const std::unique_ptr<QAction> stop(factory.createAction(nullptr, "ArchiveAction.stop", {{"archnum", 0}}));
    // Frame requests made before play are counted first, so only requests caused by play are
    // compared. More than two new ones must arrive.
    const size_t asked = sim.log().count(-1, ovrasim::OvraSimArchive::kGetFrames);
    play->trigger();
    EXPECT_EQ(PlayX1, player->state());
    EXPECT_SOON(sim.log().count(-1, ovrasim::OvraSimArchive::kGetFrames) > asked + 2, 10000);
    stop->trigger();
    EXPECT_EQ(Stopped, player->state());
    stream->unsubscribeLive(&subscriber);
    archive.stop();
}
