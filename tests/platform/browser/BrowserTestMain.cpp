// The main of the browser tests: one QApplication, made the way the host
// program makes it for the browser engine (OpenGL contexts shared, set
// before the application object exists). With --root-child it is instead the
// child process of the root test: it makes a control in the environment it
// was given, calls it, and prints what it saw.
#include "BrowserChild.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
        if (std::strcmp(argv[i], BrowserChild::argument()) == 0) {
            QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
            QApplication app(argc, argv);
            return BrowserChild::run();
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();

    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "The browser tests need an X display (scripts/test provides one).\n");
        return 1;
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
