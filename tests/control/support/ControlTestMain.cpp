// The main of every test program of the control: one QApplication on the X
// display of the test run, so widgets, timers and event loops are real.
#include "GlDriverPin.h"
#include "LoopGuard.h"

#include <QApplication>
#include <QCursor>
#include <QRect>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Listing the tests (CTest's discovery at build time) needs no display.
    // Asked before GoogleTest takes its own flags out of the arguments.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();

    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "The control's tests need an X display (scripts/test provides one).\n");
        return 1;
    }
    QApplication app(argc, argv);
    // The displays of the test run keep their state from one test program to
    // the next, the pointer too: a test that left it on a panel's edge would
    // slide the next test's panel in. Every program starts with it where a
    // fresh X server has it, in the middle of the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCursor::setPos(screen.x() + screen.width() / 2, screen.y() + screen.height() / 2);
    // A window deleted while a loop of its own still runs, not by the
    // retired way, fails the test that reaches it.
    LoopGuard::setCheck([](const QString& ownerClass) {
        ADD_FAILURE() << "A " << ownerClass.toStdString()
                      << " was deleted while a loop it holds was still running: it did not go the retired way.";
    });
    const int result = RUN_ALL_TESTS();
    pinLoadedGlDrivers();
    return result;
}
