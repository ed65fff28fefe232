/*
 * Tests the actions that choose a stream for a layout area: each action's text by stream index,
 * its checked state when the area already uses that stream, and a call to setStream on every
 * trigger, including the one that unchecks it.
 */
#include "QSetStreamAction.h"

#include "TestLayoutSettings.h"

#include <gtest/gtest.h>

TEST(QSetStreamAction, NamesTheStreamsAndIsCheckedForTheAreasStream)
{
    TestLayoutSettings layout(4);
    layout.setStream(2, 1);
    // The setup's own setStream call is cleared here, so the final check shows that building the
    // actions calls setStream on nothing.
    layout.setStreamCalls.clear();
    const char* texts[] = {"Stream 1 - highest quality", "Stream 2 - medium quality", "Stream 3 - low bandwidth",
                           "Stream 4"};
    for (int stream = 0; stream < 4; ++stream) {
        QSetStreamAction action(&layout, 2, stream);
        EXPECT_EQ(QString(texts[stream]), action.text());
        EXPECT_TRUE(action.isCheckable());
        EXPECT_EQ(stream == 1, action.isChecked()) << stream;
    }
    EXPECT_TRUE(layout.setStreamCalls.isEmpty());
}

TEST(QSetStreamAction, EveryToggleSetsItsStreamUncheckingIncluded)
{
    TestLayoutSettings layout(4);
    QSetStreamAction second(&layout, 3, 1);
    second.trigger();
    EXPECT_EQ(1, layout.stream(3));
    EXPECT_TRUE(second.isChecked());

    // Unchecking the checked one sets the same stream again: the area keeps it.
    second.trigger();
    EXPECT_FALSE(second.isChecked());
    EXPECT_EQ(1, layout.stream(3));
    const QList<QPair<int, int>> expected{{3, 1}, {3, 1}};
    EXPECT_EQ(expected, layout.setStreamCalls);
}
