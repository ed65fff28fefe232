#pragma once

#include "ArchiveInterface.h"
#include "QViewManager.h"
#include "QWindowManager.h"
#include "TestKov.h"

#include <QObject>

#include <gtest/gtest.h>

// Fills a set-up view manager with every row of the control's registration
// table. Rows whose view class is not part of the control yet get a plain
// view's factory under the row's flags, which is all that pickers and menus
// read of them.
void registerAllViews(QViewManager* views, KovInterface* kov);

// The flags of a registered row by its type; -1 when the table has none.
int registeredFlags(const char* type);

// An archive with a given number of players and no playback: what choosers of
// an archive player read is the count.
class CountingArchive : public ArchiveInterface
{
public:
    explicit CountingArchive(int players) : m_players(players) {}
    int playerCount() override { return m_players; }
    ArchivePlayerInterface* player(int) override { return nullptr; }
    QObject* playerObject(int) override { return nullptr; }

private:
    int m_players;
};

// A root with the real view manager holding every registered row, the real
// window manager with the windows "window1" ("Left monitor") and "window2"
// ("Right monitor"), and an archive of three players.
class RegisteredViewsTest : public ::testing::Test
{
protected:
    void SetUp() override;

    TestKov kov;
    QViewManager views;
    QWindowManager windows{nullptr, nullptr};
    CountingArchive archive{3};
    QObject first;
    QObject second;
};
